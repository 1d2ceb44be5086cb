"""A document walked twice gives the same objects the second time: a field made on its first
read (texts, inline codes, extensions) is made once and kept, and the units themselves are the
same objects. Every field reads as the record road (each code a record, packed afterwards, every
text made at import) gives it, and a unit whose fields were not read yet behaves as that eager
unit under every operation a caller may try first."""

import copy
import csv
import dataclasses
import gc
import json
import pickle
from pathlib import Path

import openpyxl
import polib
import pytest
from lxml import etree
from test_packed_roads import record_road

from pavix.exporters import export_csv, export_json_i18n, export_po, export_xliff
from pavix.importers import (
    import_csv,
    import_html,
    import_json_i18n,
    import_po,
    import_tmx,
    import_xliff,
    import_xlsx,
)

DATA = Path(__file__).resolve().parent / "data"


def json_file(folder: Path) -> Path:
    path = folder / "en.json"
    texts = {"menu": {"open": "Open %s", "file.quit": "Quit <b>now</b>"}, "n": "%d files"}
    path.write_text(json.dumps(texts), encoding="utf-8")
    return path


def sheet(path: Path, header: list[str], rows) -> Path:
    with open(path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(header)
        writer.writerows(rows)
    return path


def csv_file(folder: Path) -> Path:
    rows = [("a", "Open %s", "Öffne %s"), ("b", "Plain", ""), ("c", "%d of %d", "")]
    return sheet(folder / "rows.en-de.csv", ["id", "source", "target"], rows)


def many_json_leaves(folder: Path) -> Path:
    """Leaves past the short first batch and a full one, so later batches are read, projected
    and packed on the workers; one key long enough that its packed path outgrows a worker's
    chunk, in a later batch."""
    path = folder / "many.json"
    texts = {f"k{n}": (f"Open %s, {n}" if n % 2 else f"Plain {n}") for n in range(9_000)}
    texts["section"] = {"x" * 300_000: "Quit <b>%d</b> now", "same": "same"}
    texts.update({f"Same {n}": f"Same {n}" for n in range(600)})  # keys that repeat the text
    texts.update({f"after{n}": f"%d of {n}" for n in range(600)})
    path.write_text(json.dumps(texts), encoding="utf-8")
    return path


def many_rows(folder: Path) -> Path:
    """Rows past the first batch and a later one sized by its cells."""
    rows = (
        (
            f"r{n}",
            f"Open %s {n}" + "x" * 60,
            f"Öffne %s {n}" if n % 3 else "",
            "a note" if n % 5 == 0 else "",
        )
        for n in range(6_000)
    )
    return sheet(folder / "many.en-de.csv", ["id", "source", "target", "comment"], rows)


def many_plain_rows(folder: Path) -> Path:
    """Rows past the first batch without inline codes, which the sheet writers read as they lie
    rather than as records."""
    rows = ((f"r{n}", f"Open {n}", f"Öffne {n}" if n % 2 else "") for n in range(3_000))
    return sheet(folder / "plain.en-de.csv", ["id", "source", "target"], rows)


def many_paragraphs(folder: Path) -> Path:
    """Paragraphs past the first batch and a later one sized by its bytes."""
    path = folder / "many.html"
    paragraphs = "".join(f"<p>Para {n} with <b>bold</b> and %d é</p>" for n in range(4_000))
    path.write_text(f"<html><body>{paragraphs}</body></html>", encoding="utf-8")
    return path


def many_cells(folder: Path) -> Path:
    """A sheet of rows past the first batch."""
    path = folder / "many.en-de.xlsx"
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["id", "source", "target"])
    for n in range(3_000):
        sheet.append([f"r{n}", f"Open %s {n}", f"Öffne {n}" if n % 2 else None])
    book.save(path)
    return path


def many_tus(folder: Path) -> Path:
    """Translation units past the first batch of the interchange reader, every third one's
    translation the same text as its source."""
    path = folder / "many.tmx"
    units = "".join(
        f'<tu tuid="t{n}"><tuv xml:lang="en"><seg>Hello %s {n}</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>{"Hello" if n % 3 == 0 else "Cześć"} %s {n}</seg></tuv></tu>'
        for n in range(5_000)
    )
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header creationtool="T" '
        'segtype="sentence" o-tmf="x" adminlang="en" srclang="en" datatype="PlainText"/>'
        f"<body>{units}</body></tmx>",
        encoding="utf-8",
    )
    return path


PLURAL_GROUPS = "".join(
    f'<group id="g{n}" restype="x-gettext-plurals">'
    f'<trans-unit id="g{n}[0]"><source>%d file {n}</source><target>%d plik</target>'
    f'</trans-unit><trans-unit id="g{n}[1]"><source>%d files {n}</source>'
    "<target>%d pliki</target></trans-unit></group>"
    for n in range(3)
)


def xliff_file(path: Path, body: str) -> Path:
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><xliff version="1.2" '
        'xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="a.po" '
        'source-language="en" target-language="pl" datatype="po">'
        f"<body>{body}</body></file></xliff>",
        encoding="utf-8",
    )
    return path


def many_trans_units(folder: Path) -> Path:
    """Units past the first batch, every third one's target the same text as its source, and
    plural forms in a later batch, whose records change as the caller links them."""
    units = [
        f'<trans-unit id="u{n}"><source>Open {n}</source>'
        f"<target>{f'Open {n}' if n % 3 == 0 else f'Otwórz {n}'}</target></trans-unit>"
        for n in range(5_000)
    ]
    body = "".join(units[:-100]) + PLURAL_GROUPS + "".join(units[-100:])
    return xliff_file(folder / "many.xlf", body)


READS = {
    "po": (lambda folder: DATA / "projection_cases.po", import_po),
    "tmx": (lambda folder: DATA / "standard_attributes.tmx", import_tmx),
    "xliff": (lambda folder: DATA / "standard_attributes.xlf", import_xliff),
    "html": (lambda folder: DATA / "two_paragraphs.html", import_html),
    "json": (json_file, import_json_i18n),
    "csv": (csv_file, import_csv),
    "json, several batches": (many_json_leaves, import_json_i18n),
    "csv, several batches": (many_rows, import_csv),
    "html, several batches": (many_paragraphs, import_html),
    "xlsx, several batches": (many_cells, import_xlsx),
    "tmx, several batches": (many_tus, import_tmx),
    "xliff, several batches": (many_trans_units, import_xliff),
}
# The reads whose later batches a worker reads, their texts left for the first read.
LATER_BATCHES = [fmt for fmt in READS if fmt.endswith("several batches")]


def reached(value):
    """Every object a caller reaches from a field value, containers and records included."""
    yield value
    if isinstance(value, dict):
        for item in value.values():
            yield from reached(item)
    elif isinstance(value, list):
        for item in value:
            yield from reached(item)
    elif dataclasses.is_dataclass(value) and not isinstance(value, type):
        for field in dataclasses.fields(value):
            yield from reached(getattr(value, field.name))


def walk(units) -> list:
    return [obj for unit_id, unit in units.items() for obj in (unit_id, unit, *reached(unit))]


@pytest.mark.parametrize("fmt", list(READS))
def test_a_second_walk_meets_the_objects_of_the_first(tmp_path, fmt):
    made, read = READS[fmt]
    path = str(made(tmp_path))
    units = read(path, progress=False).data
    first = walk(units)
    second = walk(units)
    assert len(first) == len(second)
    assert all(a is b for a, b in zip(first, second, strict=True))
    with record_road():
        oracle = read(path, progress=False).data
    assert list(units) == list(oracle)
    for unit_id, unit in units.items():
        for field in dataclasses.fields(unit):
            assert getattr(unit, field.name) == getattr(oracle[unit_id], field.name), (
                unit_id,
                field.name,
            )


def read_twice(tmp_path, fmt, eager_copies=1):
    """The document as imported, and as the eager road builds it (each copy read apart)."""
    made, read = READS[fmt]
    path = str(made(tmp_path))
    document = read(path, progress=False)
    with record_road():
        eager = [read(path, progress=False) for _ in range(eager_copies)]
    return document, *eager


def holds_text(unit, text: str) -> bool:
    """Whether the unit holds a made `str` equal to ``text`` (a collector's view: it reaches
    what the unit holds, and nothing the unit keeps unmade)."""
    return any(isinstance(held, str) and held == text for held in gc.get_referents(unit))


@pytest.mark.parametrize("fmt", LATER_BATCHES)
def test_a_later_units_texts_are_made_by_their_first_read(tmp_path, fmt):
    document, eager, texts = read_twice(tmp_path, fmt, eager_copies=2)
    unit_id = list(document.data)[-1]
    unit, twin, expected = document.data[unit_id], eager.data[unit_id], texts.data[unit_id]
    assert holds_text(twin, expected.source)
    assert not holds_text(unit, expected.source)
    source = unit.source
    assert source == expected.source
    assert any(held is source for held in gc.get_referents(unit))
    # A target that repeats one of the unit's entries (a TMX file of one language beside the
    # source) shares that entry's `str`, made with the unit.
    if expected.target and all(
        entry.text != expected.target for entry in expected.targets.values()
    ):
        assert holds_text(twin, expected.target)
        assert not holds_text(unit, expected.target)
        assert unit.target == expected.target
        assert holds_text(unit, expected.target)


def test_an_id_repeating_the_source_shares_its_str(tmp_path):
    document, eager = read_twice(tmp_path, "json, several batches")
    for unit_id in ("Same 599", "after599"):  # the first repeats its source, the second does not
        (key,) = (key for key in document.data if key == unit_id)
        (twin_key,) = (key for key in eager.data if key == unit_id)
        unit, twin = document.data[unit_id], eager.data[unit_id]
        assert (key is unit.source) == (twin_key is twin.source), unit_id
        assert unit.source == twin.source


def test_a_target_entry_repeating_the_source_shares_its_str(tmp_path):
    document, eager = read_twice(tmp_path, "tmx, several batches")
    for unit_id in ("t4998", "t4999"):  # the first repeats its source, the second does not
        unit, twin = document.data[unit_id], eager.data[unit_id]
        (entry,) = unit.targets.values()
        (twin_entry,) = twin.targets.values()
        assert (unit.source is entry.text) == (twin.source is twin_entry.text), unit_id
        assert (unit.source, entry.text) == (twin.source, twin_entry.text)


def test_plural_forms_of_a_later_batch_read_as_when_read_alone(tmp_path):
    """The forms a worker read are linked on the caller's thread, which completes their
    records: they read as the same forms built at once, in a file of their own."""
    document = import_xliff(str(many_trans_units(tmp_path)), progress=False)
    alone = import_xliff(str(xliff_file(tmp_path / "alone.xlf", PLURAL_GROUPS)), progress=False)
    assert alone.data
    for unit_id, unit in alone.data.items():
        for field in dataclasses.fields(unit):
            got = getattr(document.data[unit_id], field.name)
            assert got == getattr(unit, field.name), (unit_id, field.name)


def set_field(name, value):
    def op(unit, twin):
        setattr(unit, name, value)
        return unit == twin, unit.source, unit.target, repr(unit)

    return op


def delete_field(name):
    def op(unit, twin):
        delattr(unit, name)

    return op


def after_a_read(op):
    def read_first(unit, twin):
        assert (unit.source, unit.target) == (twin.source, twin.target)
        return op(unit, twin)

    return read_first


def referents_after_a_full_read(unit, twin):
    for field in dataclasses.fields(unit):
        getattr(unit, field.name)
    return [type(held) for held in gc.get_referents(unit)]


# Each runs on a unit nothing has read yet and on its eager twin (the unit the eager road builds),
# given a second eager twin to compare with; both must give the same outcome.
FIRST_OPERATIONS = {
    "read the texts": lambda unit, twin: (unit.source, unit.target),
    "set the source": set_field("source", "Changed"),
    "set the target": set_field("target", "Geändert"),
    "set the target to None": set_field("target", None),
    "set the source to a number": set_field("source", 3),
    "delete the source": delete_field("source"),
    "delete the target": delete_field("target"),
    "set the source after a read": after_a_read(set_field("source", "Changed")),
    "set the target after a read": after_a_read(set_field("target", None)),
    "delete the source after a read": after_a_read(delete_field("source")),
    "compare with the twin": lambda unit, twin: (unit == twin, unit != twin),
    "compare with a changed twin": lambda unit, twin: (
        setattr(twin, "target", "other"),
        unit == twin,
    ),
    "order": lambda unit, twin: unit < twin,
    "hash": lambda unit, twin: hash(unit),
    "repr": lambda unit, twin: repr(unit),
    "pickle": lambda unit, twin: pickle.loads(pickle.dumps(unit)) == twin,
    "copy": lambda unit, twin: (copy.copy(unit) == twin, repr(copy.copy(unit))),
    "deep copy": lambda unit, twin: copy.deepcopy(unit) == twin,
    "as a dict": lambda unit, twin: dataclasses.asdict(unit),
    "replace the source": lambda unit, twin: repr(dataclasses.replace(unit, source="New")),
    "missing attribute": lambda unit, twin: unit.sources,
    "referents after a full read": referents_after_a_full_read,
}


def outcome(op, unit, twin):
    try:
        return op(unit, twin)
    except Exception as error:  # the eager unit's failure is the expected one, whatever it is
        return type(error), str(error)


@pytest.mark.parametrize("op", list(FIRST_OPERATIONS))
@pytest.mark.parametrize("fmt", ["json, several batches", "csv, several batches"])
def test_a_first_operation_behaves_as_on_the_eager_unit(tmp_path, fmt, op):
    document, eager, again = read_twice(tmp_path, fmt, eager_copies=2)
    unit_id = list(document.data)[-1]
    unit, twin = document.data[unit_id], eager.data[unit_id]
    assert not holds_text(unit, twin.source)
    operation = FIRST_OPERATIONS[op]
    expected = outcome(operation, twin, again.data[unit_id])
    assert outcome(operation, unit, copy.deepcopy(again.data[unit_id])) == expected


EXPORTS = {
    "json": (
        many_json_leaves,
        import_json_i18n,
        lambda document, path: export_json_i18n(document, path),
        lambda path: json.loads(path.read_text(encoding="utf-8")),
    ),
    "csv": (
        many_rows,
        import_csv,
        lambda document, path: export_csv(document, path),
        lambda path: list(csv.reader(path.read_text(encoding="utf-8").splitlines())),
    ),
    "csv, rows without codes": (
        many_plain_rows,
        import_csv,
        lambda document, path: export_csv(document, path),
        lambda path: list(csv.reader(path.read_text(encoding="utf-8").splitlines())),
    ),
    "json written as po": (
        many_json_leaves,
        import_json_i18n,
        lambda document, path: export_po(document, path),
        lambda path: [
            (entry.msgctxt, entry.msgid, entry.msgstr) for entry in polib.pofile(str(path))
        ],
    ),
}


@pytest.mark.parametrize("fmt", list(EXPORTS))
def test_an_export_leaves_the_texts_unmade(tmp_path, fmt):
    made, read, export, load = EXPORTS[fmt]
    source = made(tmp_path)
    document = read(str(source), progress=False)
    with record_road():
        eager = read(str(source), progress=False)
    export(document, tmp_path / "lazy.out")
    export(eager, tmp_path / "eager.out")
    assert load(tmp_path / "lazy.out") == load(tmp_path / "eager.out")
    if fmt == "json":
        assert load(tmp_path / "lazy.out") == json.loads(source.read_text(encoding="utf-8"))
    later = list(document.data)[len(document.data) // 2 :]
    assert not any(
        holds_text(document.data[key], text)
        for key in later
        for text in (eager.data[key].source, eager.data[key].target)
        if text and text != key  # a text its id repeats shares the id's str
    )
    assert all(
        document.data[key].target == eager.data[key].target
        and document.data[key].source == eager.data[key].source
        for key in later
    )


def written_xliff_texts(path: Path) -> list[tuple[str, str, str]]:
    namespace = "{urn:oasis:names:tc:xliff:document:1.2}"
    return [
        (unit.get("id"), unit.findtext(f"{namespace}source"), unit.findtext(f"{namespace}target"))
        for unit in etree.parse(str(path)).iter(f"{namespace}trans-unit")
    ]


def written_po_texts(path: Path) -> list[tuple[str, str, str]]:
    # The unit id is kept in the entry's comment, as the writer's own mark; the texts judge.
    return [(entry.msgctxt, entry.msgid, entry.msgstr) for entry in polib.pofile(str(path))]


# The writer, the file it writes, and the output's own consumer.
XLIFF_WRITES = {
    "xliff": (export_xliff, "out.xlf", written_xliff_texts),
    "po": (export_po, "out.po", written_po_texts),
}


@pytest.mark.parametrize("write", list(XLIFF_WRITES))
@pytest.mark.parametrize("named", [True, False], ids=["naming-its-locale", "naming-none"])
def test_writing_xliff_leaves_a_later_units_texts_as_read(tmp_path, named, write):
    # The writer reads the texts where they lie: whether a document naming no target locale
    # holds per-locale targets is asked of each unit without making its texts either.
    units = "".join(
        f'<trans-unit id="u{n}"><source>Open {n}</source><target>Otwórz {n}</target></trans-unit>'
        for n in range(5_000)
    )
    path = xliff_file(tmp_path / "many.xlf", units)
    if not named:
        path.write_text(path.read_text(encoding="utf-8").replace(' target-language="pl"', ""))
    document = import_xliff(str(path), progress=False)
    assert (document.target_locale is None) is not named
    export, name, written = XLIFF_WRITES[write]
    export(document, str(tmp_path / name))
    unit = document.data["u4999"]
    assert not holds_text(unit, "Open 4999")
    assert not holds_text(unit, "Otwórz 4999")
    assert unit.source == "Open 4999"
    # Every translation is written, the document naming its locale or not.
    expected = {
        "xliff": [(f"u{n}", f"Open {n}", f"Otwórz {n}") for n in range(5_000)],
        "po": [(None, f"Open {n}", f"Otwórz {n}") for n in range(5_000)],
    }[write]
    assert written(tmp_path / name) == expected
