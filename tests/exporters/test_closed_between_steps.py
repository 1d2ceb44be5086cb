"""What an export or a regeneration reads from (its projection of the units, its unit
provider, its spool, its native rewriter) closed by another thread between two of the call's
steps, where nothing holds it: a trace function stops the call at a known line (its
cancellation test, or the line that hands the output to the native writer) while a second
thread finds the object in the call's frame and closes it. The call then raises, naming what
was closed, and publishes nothing: it never takes the closed object for the end of the
document and writes a shorter or untranslated file. Each case runs in a child process judged
by its exit status (see mid_call_close)."""

import csv
import json

import openpyxl
import polib
import pytest
from lxml import etree
from mid_call_close import run_child
from page_and_package import IDML_TEXTS, html_texts, idml_package, idml_texts

from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_csv, export_po, export_tmx, export_xliff, export_xlsx

CHILD = """
import asyncio
import sys
from mid_call_close import close_while_inside, frame_local, pause_at_call
from pavix.data.structure import Data, StreamingStructure
from pavix.exporters import export_html_async, export_idml, export_json_i18n
from pavix.exporters import export_xlsx_async, regen
from pavix.importers import import_html, import_idml
from pavix.stream import csv as stream_csv, po as stream_po

case, paused, nth, holder, name, attribute, original, output, count = sys.argv[1:]


def streamed(pairs):
    return StreamingStructure(source_locale="en", target_locale="de", items=iter(pairs))


def keyed():
    return streamed(
        (f"u{n}", Data(f"Source text {n}", f"T:Source text {n}")) for n in range(int(count))
    )


def translated(read):
    for unit_id, unit in read.data.items():
        unit.target = "T:" + unit.source
        yield unit_id, unit


RUNS = {
    "export_xlsx": lambda: asyncio.run(export_xlsx_async(keyed(), output)),
    "export_json_i18n": lambda: export_json_i18n(keyed(), output, nested=True),
    "export_idml": lambda: export_idml(
        streamed(translated(import_idml(original))), output, original
    ),
    "export_html": lambda: asyncio.run(
        export_html_async(streamed(translated(import_html(original))), output, original)
    ),
    "regen_html": lambda: asyncio.run(
        regen.regen_html_async(streamed(translated(import_html(original))), original, output)
    ),
    "regen_json_i18n": lambda: asyncio.run(regen.regen_json_i18n_async(keyed(), original, output)),
    "export_xlsx_of_csv": lambda: asyncio.run(export_xlsx_async(stream_csv(original), output)),
    "export_xlsx_of_po": lambda: asyncio.run(export_xlsx_async(stream_po(original), output)),
}
for fmt in ("po", "xliff", "tmx", "csv", "xlsx"):
    RUNS["regen_" + fmt] = lambda fmt=fmt: getattr(regen, "regen_" + fmt)(keyed(), original, output)


def find():
    held = frame_local(holder, name)
    return getattr(held, attribute) if attribute else held


pause_at_call(paused, int(nth), (holder, name))
close_while_inside(find, RUNS[case])
"""

UNITS = 8
SOURCES = [f"Source text {n}" for n in range(UNITS)]
PAGE = """<!DOCTYPE html>
<html lang="en"><head><title>Title</title></head>
<body><h1>Heading</h1><p>First paragraph</p><p>Second paragraph</p><p>Third one</p>
<p>Fourth one</p><p>Fifth one</p></body>
</html>
"""
PAGE_TEXTS = ["Title", "Heading", "First paragraph", "Second paragraph", "Third one"]
PAGE_TEXTS += ["Fourth one", "Fifth one"]

PROJECTION = "ValueError: the export projection is closed"
STREAM = "ValueError: the units of this streamed document were closed before their end"
UNIT_PROVIDER = "ValueError: the units of the regeneration are closed"


def keyed_document(count):
    data = {f"u{n}": Data(f"Source text {n}", "old") for n in range(count)}
    return BaseStructure(source_locale="en", target_locale="de", data=data)


def write_html(path, _count):
    path.write_text(PAGE, encoding="utf-8")


def write_idml(path, _count):
    idml_package(path)


def write_json(path, count):
    path.write_text(json.dumps({f"u{n}": f"Source text {n}" for n in range(count)}))


def with_pavix(writer):
    return lambda path, count: writer(keyed_document(count), path)


def sheet_targets(rows):
    target = list(rows[0]).index("target")
    return [row[target] for row in rows[1:]]


def xlsx_targets(path):
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        return sheet_targets(list(book.active.iter_rows(values_only=True)))
    finally:
        book.close()


def csv_targets(path):
    with open(path, newline="", encoding="utf-8") as handle:
        return sheet_targets(list(csv.reader(handle)))


def xml_targets(path):
    tree = etree.parse(str(path))
    if tree.getroot().tag == "tmx":
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        return [tuv.findtext("seg") for tuv in tree.iter("tuv") if tuv.get(lang) == "de"]
    return [element.text for element in tree.iter("{*}target")]


def po_targets(path):
    return [entry.msgstr for entry in polib.pofile(str(path))]


def json_targets(path):
    return list(json.loads(path.read_text(encoding="utf-8")).values())


def keyed_targets(count):
    return ["T:" + f"Source text {n}" for n in range(count)]


# case: (the original's suffix and writer, the units, the function the trace stops at and
# its how-many-th call, the frame and local holding the object (and the attribute of it that
# is closed), the error, the reader of a finished output and what it must read).
CASES = {
    "export_xlsx": (
        ("xlsx", None),
        UNITS,
        ("raise_if_cancelled", 3),
        ("_export", "items", ""),
        PROJECTION,
        (xlsx_targets, keyed_targets(UNITS)),
    ),
    # the items of a document streamed from a file, closed by their owner
    "export_xlsx_of_csv": (
        ("csv", with_pavix(export_csv)),
        UNITS,
        ("raise_if_cancelled", 3),
        ("_export", "document", "items"),
        STREAM,
        (xlsx_targets, ["old"] * UNITS),
    ),
    "export_xlsx_of_po": (
        ("po", with_pavix(export_po)),
        UNITS,
        ("raise_if_cancelled", 3),
        ("_export", "document", "items"),
        STREAM,
        (xlsx_targets, ["old"] * UNITS),
    ),
    "regen_json_i18n": (
        ("json", write_json),
        200,  # past the first cancellation test of the index, made every 64 units
        ("raise_if_cancelled", 2),
        ("_regenerate_json_i18n", "document", "items"),
        PROJECTION,
        (json_targets, keyed_targets(200)),
    ),
    "regen_html": (
        ("html", write_html),
        0,
        ("raise_if_cancelled", 3),
        ("_write_from_source", "items", ""),
        PROJECTION,
        (html_texts, ["T:" + text for text in PAGE_TEXTS]),
    ),
    "regen_po": (
        ("po", with_pavix(export_po)),
        UNITS,
        ("writer_target", 1),
        ("_regen_po", "units", ""),
        UNIT_PROVIDER,
        (po_targets, keyed_targets(UNITS)),
    ),
    "regen_xliff": (
        ("xlf", with_pavix(export_xliff)),
        UNITS,
        ("writer_target", 1),
        ("_regen_xliff", "units", ""),
        UNIT_PROVIDER,
        (xml_targets, keyed_targets(UNITS)),
    ),
    "regen_tmx": (
        ("tmx", with_pavix(export_tmx)),
        UNITS,
        ("writer_target", 1),
        ("_regen_tmx", "units", ""),
        UNIT_PROVIDER,
        (xml_targets, keyed_targets(UNITS)),
    ),
    "regen_csv": (
        ("csv", with_pavix(export_csv)),
        UNITS,
        ("writer_target", 1),
        ("_regen_csv", "run", "units"),
        UNIT_PROVIDER,
        (csv_targets, keyed_targets(UNITS)),
    ),
    "regen_xlsx": (
        ("xlsx", with_pavix(export_xlsx)),
        UNITS,
        ("writer_target", 1),
        ("_regen_xlsx", "run", "units"),
        UNIT_PROVIDER,
        (xlsx_targets, keyed_targets(UNITS)),
    ),
    "regen_xlsx_package": (
        ("xlsx", with_pavix(export_xlsx)),
        UNITS,
        ("writer_target", 1),
        ("_regen_xlsx", "package", ""),
        "ValueError: the XLSX regeneration is closed",
        (xlsx_targets, keyed_targets(UNITS)),
    ),
    "export_json_i18n": (
        ("json", None),
        UNITS,
        ("writer_target", 1),
        ("_export_json_i18n", "spool", ""),
        "ValueError: the JSON i18n export spool is closed",
        (json_targets, keyed_targets(UNITS)),
    ),
    "export_idml": (
        ("idml", write_idml),
        0,
        ("writer_target", 1),
        ("_write_idml", "spool", ""),
        "ValueError: the IDML export spool is closed",
        (idml_texts, ["T:" + text for text in IDML_TEXTS]),
    ),
    "export_html": (
        ("html", write_html),
        0,
        ("writer_target", 1),
        ("_write_from_source", "spool", ""),
        "ValueError: the HTML export spool is closed",
        (html_texts, ["T:" + text for text in PAGE_TEXTS]),
    ),
}


@pytest.mark.parametrize("case", CASES)
def test_a_close_between_steps_makes_the_call_raise_and_publish_nothing(tmp_path, case):
    (suffix, write_original), count, paused, held, error, (read, whole) = CASES[case]
    original = tmp_path / f"original.{suffix}"
    if write_original is not None:
        write_original(original, count)
    output = tmp_path / f"output.{suffix}"
    run = "regen_xlsx" if case == "regen_xlsx_package" else case
    report = run_child(CHILD, run, *map(str, paused), *held, str(original), str(output), str(count))
    assert report["close"] is None  # between two steps, nothing holds the object
    if output.exists():
        assert read(output) == whole  # a finished output holds every translation
    assert report["error"] == error
    left = {path.name for path in tmp_path.iterdir()}
    assert left == ({original.name} if write_original else set())
