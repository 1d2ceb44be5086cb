"""An export's spool or its projected units closed by another thread while the export is
inside them (reading the document, which runs interpreter code): the close is refused and
changes nothing, and the export writes every translation. Each case runs in a child process
judged by its exit status (see mid_call_close)."""

import csv
import json

import pytest
from mid_call_close import BORROWED, run_child
from page_and_package import IDML_TEXTS, html_texts, idml_package, idml_texts
from pavix.pavixcore import exporters_html

PAGE = """<!DOCTYPE html>
<html lang="en"><head><title>Title</title></head>
<body><h1>Heading</h1><p>First paragraph</p><p>Second paragraph</p><p>Third one</p></body>
</html>
"""

CHILD = """
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix.data.structure import StreamingStructure
from pavix.exporters import export_html, export_idml
from pavix.importers import import_html, import_idml

fmt, source, output, function, name = sys.argv[1:]
read = (import_html if fmt == "html" else import_idml)(source)

def items():
    for n, (unit_id, unit) in enumerate(read.data.items()):
        if n == 2:
            pause()
        unit.target = "T:" + unit.source
        yield unit_id, unit

document = StreamingStructure(
    source_locale=read.source_locale or "en", target_locale="de", items=items()
)
export = export_html if fmt == "html" else export_idml
close_while_inside(
    lambda: frame_local(function, name), lambda: export(document, output, source)
)
"""


@pytest.mark.parametrize(
    ("fmt", "function", "name"),
    [
        ("html", "_write_from_source", "spool"),
        ("html", "_write_from_source", "items"),  # the export projection of the units
        ("idml", "_write_idml", "spool"),
    ],
)
def test_close_from_another_thread_is_refused_and_the_export_completes(
    tmp_path, fmt, function, name
):
    if fmt == "html":
        source = tmp_path / "page.html"
        source.write_text(PAGE, encoding="utf-8")
        expected = ["T:Title", "T:Heading", "T:First paragraph", "T:Second paragraph"]
        expected.append("T:Third one")
    else:
        source = idml_package(tmp_path / "book.idml")
        expected = ["T:" + text for text in IDML_TEXTS]
    output = tmp_path / f"out.{fmt}"
    report = run_child(CHILD, fmt, str(source), str(output), function, name)
    assert report["close"] == BORROWED
    assert report["error"] is None
    written = html_texts(output) if fmt == "html" else idml_texts(output)
    assert written == expected


def test_a_closed_html_spool_refuses_further_work(tmp_path):
    source = tmp_path / "page.html"
    source.write_text(PAGE, encoding="utf-8")
    spool = exporters_html.ExportSpool(None)
    spool.close()
    spool.close()  # closing twice is no error
    with pytest.raises(ValueError, match="^the HTML export spool is closed$"):
        spool.index_source(str(source))
    with pytest.raises(ValueError, match="^the HTML export spool is closed$"):
        spool.first_unplaced()


# The staged output of an export, discarded by another thread while the writer is in it. The
# run pauses in its document's iterator when the writer reads the units as it writes, else in
# its cancellation test once the function named holds the output.
OUTPUT_CHILD = """
import functools
import json
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix.data.structure import Data, StreamingStructure
from pavix.exporters import export_csv, export_html, export_json_i18n
from pavix.importers import import_html, import_idml
from pavix.pavixcore import io
from pavix._formats.html.writer import _export_from_source
from pavix._formats.idml.writer import _write_idml
from pavix._formats.json_i18n.writer import _export_json_i18n

case, function, name, source, output = sys.argv[1:]


class Writing:
    def is_set(self):
        frame = sys._getframe(1)
        while frame is not None:
            if frame.f_code.co_name == function and name in frame.f_locals:
                pause()
                break
            frame = frame.f_back
        return False


def document(units, pausing):
    def items():
        for n, (unit_id, unit) in enumerate(units):
            if pausing and n == 2:
                pause()
            yield unit_id, unit
    return StreamingStructure(source_locale="en", target_locale="de", items=items())


def translated(read):
    for unit_id, unit in read.data.items():
        unit.target = "T:" + unit.source
        yield unit_id, unit


keyed = [(f"k{n}", Data(f"Source {n}", f"T:Source {n}")) for n in range(6)]
runs = {
    "csv": lambda: export_csv(document(keyed, True), output),
    "json_flat": lambda: export_json_i18n(document(keyed, True), output, nested=False),
    "json_nested": lambda: _export_json_i18n(document(keyed, False), output, True, True, Writing()),
    "html_minimal": lambda: export_html(document(keyed, True), output),
    "html_source": lambda: _export_from_source(
        document(translated(import_html(source)), False), output, source, Writing()
    ),
    "idml": lambda: _write_idml(
        document(translated(import_idml(source)), False),
        output,
        source,
        resolve_placeholders=True,
        cancellation=Writing(),
    ),
}
close_while_inside(
    lambda: functools.partial(io.discard_output, frame_local(function, name)._output),
    runs[case],
    "__call__",
)
"""

KEYED_TARGETS = [f"T:Source {n}" for n in range(6)]


def csv_targets(path):
    with open(path, newline="", encoding="utf-8") as handle:
        rows = list(csv.reader(handle))
    return [row[rows[0].index("target")] for row in rows[1:]]


def json_targets(path):
    return list(json.loads(path.read_text(encoding="utf-8")).values())


@pytest.mark.parametrize(
    ("case", "function", "name", "suffix"),
    [
        ("csv", "_output_from_source", "staging", "csv"),
        ("json_flat", "_output_from_source", "staging", "json"),
        ("json_nested", "_export_json_i18n", "output", "json"),
        ("html_minimal", "_export_minimal", "page", "html"),
        ("html_source", "_write_from_source", "page", "html"),
        ("idml", "_write_idml", "package", "idml"),
    ],
)
def test_the_output_discarded_mid_write_is_refused_and_published_whole(
    tmp_path, case, function, name, suffix
):
    source = tmp_path / "source"
    if case == "html_source":
        source.write_text(PAGE, encoding="utf-8")
    elif case == "idml":
        idml_package(source)
    output = tmp_path / f"out.{suffix}"
    report = run_child(OUTPUT_CHILD, case, function, name, str(source), str(output))
    assert report["close"] == BORROWED
    assert report["error"] is None
    if case == "csv":
        assert csv_targets(output) == KEYED_TARGETS
    elif case.startswith("json"):
        assert json_targets(output) == KEYED_TARGETS
    elif case == "html_minimal":
        assert html_texts(output)[-6:] == KEYED_TARGETS
    elif case == "html_source":
        assert html_texts(output) == ["T:" + text for text in html_texts(source)]
    else:
        assert idml_texts(output) == ["T:" + text for text in IDML_TEXTS]
    left = {entry.name for entry in tmp_path.iterdir()}
    assert left == {output.name} | ({"source"} if source.exists() else set())
