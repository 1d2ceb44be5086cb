"""The unit map every import builds keeps each key's hash in its table.

A dict of str keys alone keeps none: an insert that meets a taken slot reads the hash from
that slot's key, one cache miss per probe once the map outgrows the cache. The map that
keeps hashes is larger per slot than a plain dict of the same keys, which is what is checked
here (CPython's dict); to its users it is the same dict.
"""

import csv
import json
import sys

import pytest

from pavix import importers
from pavix._reading.assembly import _collect_items
from pavix.io.json import load_pavix_json_bytes

UNITS = 200


def write_files(folder):
    texts = [(f"Text {i} %s", f"Txt {i} %s") for i in range(UNITS)]
    (folder / "a.json").write_text(json.dumps({f"k{i}": s for i, (s, _) in enumerate(texts)}))
    with (folder / "a.csv").open("w", newline="") as out:
        rows = csv.writer(out)
        rows.writerow(["id", "en", "de"])
        rows.writerows([f"r{i}", s, t] for i, (s, t) in enumerate(texts))
    (folder / "a.html").write_text("<p>" + "</p><p>".join(s for s, _ in texts) + "</p>")
    (folder / "a.po").write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n\n'
        + "".join(f'msgid "{s}"\nmsgstr "{t}"\n\n' for s, t in texts)
    )
    (folder / "a.tmx").write_text(
        '<?xml version="1.0"?><tmx version="1.4"><header srclang="en" datatype="plaintext"'
        ' segtype="sentence" adminlang="en" creationtool="x" creationtoolversion="1"'
        ' o-tmf="x"/><body>'
        + "".join(
            f'<tu tuid="t{i}"><tuv xml:lang="en"><seg>{s}</seg></tuv>'
            f'<tuv xml:lang="de"><seg>{t}</seg></tuv></tu>'
            for i, (s, t) in enumerate(texts)
        )
        + "</body></tmx>"
    )
    (folder / "a.xlf").write_text(
        '<?xml version="1.0"?><xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
        '<file original="f" source-language="en" target-language="de" datatype="plaintext"><body>'
        + "".join(
            f'<trans-unit id="u{i}"><source>{s}</source><target>{t}</target></trans-unit>'
            for i, (s, t) in enumerate(texts)
        )
        + "</body></file></xliff>"
    )


def plain_copy(units):
    return {unit_id: data for unit_id, data in units.items()}


def assert_keeps_hashes(units):
    copy = plain_copy(units)
    assert units == copy and list(units) == list(copy)
    assert type(units) is dict
    assert sys.getsizeof(units) > sys.getsizeof(copy)


@pytest.mark.parametrize(
    ("name", "file"),
    [
        ("json_i18n", "a.json"),
        ("csv", "a.csv"),
        ("html", "a.html"),
        ("po", "a.po"),
        ("tmx", "a.tmx"),
        ("xliff", "a.xlf"),
    ],
)
@pytest.mark.parametrize("placeholders", [True, False])
def test_every_import_builds_a_map_that_keeps_hashes(tmp_path, name, file, placeholders):
    write_files(tmp_path)
    switches = dict(runtime_placeholders=placeholders, inline_placeholders=placeholders)
    document = getattr(importers, f"import_{name}")(
        str(tmp_path / file), progress=False, **switches
    )
    assert len(document.data) == UNITS
    assert_keeps_hashes(document.data)


def test_collected_pairs_keep_hashes(tmp_path):
    write_files(tmp_path)
    pairs = list(importers.stream_html(str(tmp_path / "a.html")).items)
    assert_keeps_hashes(_collect_items(iter(pairs), "Parsing HTML", False))


def test_a_loaded_document_dump_keeps_hashes():
    units = {f"k{i}": {"source": f"Text {i}"} for i in range(UNITS)}
    dump = json.dumps({"source_locale": "en", "data": units}).encode()
    document = load_pavix_json_bytes(dump)
    assert {k: {"source": d.source} for k, d in document.data.items()} == units
    assert_keeps_hashes(document.data)
