"""A regeneration's units, its native rewriter or its staged output reached by another
thread while the rewrite is inside them (reading a streamed document or testing for
cancellation, which runs interpreter code): the other thread's call is refused and changes
nothing, and the regenerated file holds every translation. Each case runs in a child process
judged by its exit status (see mid_call_close)."""

import csv
import json

import openpyxl
import polib
import pytest
from lxml import etree
from mid_call_close import BORROWED, run_child

from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_csv, export_po, export_tmx, export_xliff, export_xlsx

SOURCES = [f"Source text {n}" for n in range(8)]
EXPECTED = ["T:" + text for text in SOURCES]

CHILD = """
import functools
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix.data.structure import Data, StreamingStructure
from pavix.exporters import regen
from pavix.pavixcore import io

fmt, original, output, function, name, method = sys.argv[1:]

def items():
    for n in range(8):
        if n == 3:
            pause()
        yield f"u{n}", Data(f"Source text {n}", f"T:Source text {n}")

document = StreamingStructure(source_locale="en", target_locale="de", items=items())
run = getattr(regen, "regen_" + fmt)
find = lambda: frame_local(function, name)
if method == "discard_output":
    # The output being written, as the atomic output holds it.
    find = lambda: functools.partial(io.discard_output, frame_local(function, name)._output)
    method = "__call__"
close_while_inside(find, lambda: run(document, original, output), method)
"""

# JSON i18n reads the whole document before it writes: the run pauses in its cancellation
# test while it writes into its staged output.
JSON_CHILD = """
import functools
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix.data.structure import Data, StreamingStructure
from pavix._formats.json_i18n.regen import _regenerate_json_i18n
from pavix.pavixcore import io

original, output = sys.argv[1:]

class Writing:
    def is_set(self):
        caller = sys._getframe(2)
        if caller.f_code.co_name == "_regenerate_json_i18n" and "staging" in caller.f_locals:
            pause()
        return False

units = ((f"u{n}", Data(f"Source text {n}", f"T:Source text {n}")) for n in range(8))
document = StreamingStructure(source_locale="en", target_locale="de", items=units)
close_while_inside(
    lambda: functools.partial(
        io.discard_output, frame_local("_regenerate_json_i18n", "staging")._output
    ),
    lambda: _regenerate_json_i18n(
        document, original, output, target_locale=None, indent=2, cancellation=Writing()
    ),
    "__call__",
)
"""

WRITERS = {
    "csv": export_csv,
    "po": export_po,
    "xlsx": export_xlsx,
    "xliff": export_xliff,
    "tmx": export_tmx,
}


def csv_targets(path):
    with open(path, newline="", encoding="utf-8") as handle:
        rows = list(csv.reader(handle))
    target = rows[0].index("target")
    return [row[target] for row in rows[1:]]


def po_targets(path):
    return [entry.msgstr for entry in polib.pofile(str(path))]


def xlsx_targets(path):
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        rows = list(book.active.iter_rows(values_only=True))
    finally:
        book.close()
    target = list(rows[0]).index("target")
    return [row[target] for row in rows[1:]]


def xliff_targets(path):
    tree = etree.parse(str(path))
    return [element.text for element in tree.iter("{*}target")]


def tmx_targets(path):
    tree = etree.parse(str(path))
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    return [
        variant.findtext("seg")
        for variant in tree.iter("tuv")
        if variant.get(lang, "").lower().startswith("de")
    ]


def json_targets(path):
    return list(json.loads(path.read_text(encoding="utf-8")).values())


def json_original(document, path):
    path.write_text(json.dumps({key: unit.source for key, unit in document.data.items()}))


WRITERS["json_i18n"] = json_original

READ_BACK = {
    "json_i18n": json_targets,
    "csv": csv_targets,
    "po": po_targets,
    "xlsx": xlsx_targets,
    "xliff": xliff_targets,
    "tmx": tmx_targets,
}


@pytest.mark.parametrize(
    ("fmt", "function", "name", "method"),
    [
        ("csv", "_regen_csv", "run.units", "close"),
        ("csv", "_regen_csv", "regeneration", "first_row"),
        ("po", "_regen_po", "units", "close"),
        ("xlsx", "_regen_xlsx", "run.units", "close"),
        ("xlsx", "_regen_xlsx", "package", "close"),
        ("xliff", "_regen_xliff", "units", "close"),
        ("tmx", "_regen_tmx", "units", "close"),
        ("csv", "_regen_csv", "run.staging", "discard_output"),
        ("po", "_regen_po", "staging", "discard_output"),
        ("xlsx", "_regen_xlsx", "run.staging", "discard_output"),
        ("xliff", "_regen_xliff", "staging", "discard_output"),
        ("tmx", "_regen_tmx", "staging", "discard_output"),
        ("json_i18n", "_regenerate_json_i18n", "staging", "discard_output"),
    ],
)
def test_another_threads_call_is_refused_and_every_translation_is_written(
    tmp_path, fmt, function, name, method
):
    data = {f"u{n}": Data(text, "old") for n, text in enumerate(SOURCES)}
    original = tmp_path / f"original.{fmt}"
    WRITERS[fmt](BaseStructure(source_locale="en", target_locale="de", data=data), original)
    output = tmp_path / f"regenerated.{fmt}"
    if fmt == "json_i18n":
        report = run_child(JSON_CHILD, str(original), str(output))
    else:
        report = run_child(CHILD, fmt, str(original), str(output), function, name, method)
    assert report["close"] == BORROWED
    assert report["error"] is None
    assert READ_BACK[fmt](output) == EXPECTED
    assert sorted(path.name for path in tmp_path.iterdir()) == sorted([original.name, output.name])
