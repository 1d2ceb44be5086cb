"""A unit nothing has read yet, pickled, copied or deep-copied, gives a unit whose every field
holds what a read of that field gives: each field of the copy, down to every record, dict and
list it reaches, is compared with the same field read directly on a unit of a second import
of the same file. Neither side is built by a road of its own, so a fault that loses the
fields not made yet (or makes them differently) for a copy shows, whatever the readers share.
The direct reads are judged too: the texts of the files without placeholders against the
standard library's and lxml's reading of the same file."""

import copy
import csv
import dataclasses
import enum
import json
import pickle

import pytest
from lxml import etree
from test_walked_twice import READS

COPIES = {
    "pickle": lambda unit: pickle.loads(pickle.dumps(unit)),
    "copy": copy.copy,
    "deep copy": copy.deepcopy,
}


def plain(value):
    """``value`` as plain data, every field of every record read by its attribute."""
    if dataclasses.is_dataclass(value) and not isinstance(value, type):
        fields = {
            field.name: plain(getattr(value, field.name)) for field in dataclasses.fields(value)
        }
        return type(value).__qualname__, fields
    if isinstance(value, dict):
        return [(key, plain(item)) for key, item in value.items()]
    if isinstance(value, list | tuple):
        return [plain(item) for item in value]
    if isinstance(value, enum.Enum):
        return type(value).__qualname__, value.value
    return value


def direct_reads(read, path):
    """Every unit of a fresh import, each field read by its attribute, in field order."""
    return {unit_id: plain(unit) for unit_id, unit in read(path, progress=False).data.items()}


@pytest.mark.parametrize("how", list(COPIES))
@pytest.mark.parametrize("fmt", list(READS))
def test_a_copy_of_an_unread_unit_holds_every_field_a_read_gives(tmp_path, fmt, how):
    made, read = READS[fmt]
    path = str(made(tmp_path))
    expected = direct_reads(read, path)
    units = read(path, progress=False).data
    assert list(units) == list(expected)
    for unit_id, unit in units.items():
        copied = COPIES[how](unit)
        assert plain(copied) == expected[unit_id], (unit_id, how)
        # The original, made whole for the copy, reads as before.
        assert plain(unit) == expected[unit_id], unit_id


def _csv_texts(path):
    with open(path, encoding="utf-8", newline="") as handle:
        rows = list(csv.reader(handle))
    return {row[0]: (row[1], row[2] or None) for row in rows[1:]}


def _json_texts(path):
    texts = {}
    with open(path, encoding="utf-8") as handle:
        stack = [("", json.load(handle))]
    while stack:
        prefix, node = stack.pop()
        for key, value in node.items():
            if isinstance(value, dict):
                stack.append((f"{prefix}{key}.", value))
            else:
                texts[prefix + key] = (value, None)
    return texts


def _tmx_texts(path):
    texts = {}
    for tu in etree.parse(path).iter("tu"):
        segs = ["".join(tuv.find("seg").itertext()) for tuv in tu.iter("tuv")]
        texts[tu.get("tuid")] = (segs[0], {"pl": segs[1]})
    return texts


# Files without placeholders or inline codes: their texts as another reader reads them, by id.
PLAIN_FILES = {
    "csv": lambda folder: folder / "plain.csv",
    "json": lambda folder: folder / "plain.json",
    "tmx": lambda folder: folder / "plain.tmx",
}


def plain_files(folder):
    with open(folder / "plain.csv", "w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(["id", "source", "target"])
        writer.writerows((f"r{n}", f"Row {n}", f"Zeile {n}" if n % 2 else "") for n in range(3000))
    nested = {f"group{g}": {f"key{n}": f"Leaf {g}.{n}" for n in range(700)} for g in range(4)}
    (folder / "plain.json").write_text(json.dumps(nested), encoding="utf-8")
    units = "".join(
        f'<tu tuid="t{n}"><tuv xml:lang="en"><seg>Hello {n}</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>Cześć {n}</seg></tuv></tu>'
        for n in range(1500)
    )
    (folder / "plain.tmx").write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header creationtool="T" '
        'segtype="sentence" o-tmf="x" adminlang="en" srclang="en" datatype="PlainText"/>'
        f"<body>{units}</body></tmx>",
        encoding="utf-8",
    )


ORACLES = {"csv": _csv_texts, "json": _json_texts, "tmx": _tmx_texts}
IMPORTS = {fmt: READS[fmt][1] for fmt in ORACLES}


@pytest.mark.parametrize("how", list(COPIES))
@pytest.mark.parametrize("fmt", list(ORACLES))
def test_a_copy_of_an_unread_unit_holds_the_texts_of_the_file(tmp_path, fmt, how):
    plain_files(tmp_path)
    path = str(PLAIN_FILES[fmt](tmp_path))
    oracle = ORACLES[fmt](path)
    units = IMPORTS[fmt](path, progress=False).data
    assert sorted(units) == sorted(oracle)
    for unit_id, unit in units.items():
        copied = COPIES[how](unit)
        source, target = oracle[unit_id]
        if isinstance(target, dict):
            got = {locale: entry.text for locale, entry in copied.targets.items()}
            assert (copied.source, got) == (source, target), unit_id
        else:
            assert (copied.source, copied.target) == (source, target), unit_id
