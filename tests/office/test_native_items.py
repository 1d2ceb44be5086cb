"""The XLIFF shortcut of a lazy office document."""

from __future__ import annotations

import pytest
from lxml import etree
from mid_call_close import run_child
from office_packages import docx_package, word_body, word_paragraph

from pavix.office import stream_docx
from pavix.parsers.interchange import try_native_interchange_export

DOCX = docx_package(word_body(word_paragraph("One") + word_paragraph("Two")))
XLIFF = "urn:oasis:names:tc:xliff:document:1.2"


def _export(document, path, output_format="xliff"):
    return try_native_interchange_export(document, path, output_format, group_by_resource=False)


def test_a_fresh_document_is_written_natively_once(tmp_path):
    document = stream_docx(DOCX, "en", "de")
    target = tmp_path / "out.xlf"
    assert _export(document, target) == 2
    units = etree.parse(str(target)).getroot().iter(f"{{{XLIFF}}}trans-unit")
    assert [unit.get("id") for unit in units] == ["docx:body:p/0", "docx:body:p/1"]
    assert list(document.items) == []
    assert _export(document, tmp_path / "again.xlf") is None


@pytest.mark.parametrize("how", ["started", "tmx", "changed-locale", "added-extension"])
def test_the_shortcut_declines(tmp_path, how):
    document = stream_docx(DOCX, "en", "de")
    if how == "started":
        first = next(iter(document.items))
        assert first[0] == "docx:body:p/0"
    elif how == "changed-locale":
        document.target_locale = "fr"
    elif how == "added-extension":
        document.extensions["extra"] = "1"
    target = tmp_path / "out.xlf"
    assert _export(document, target, "tmx" if how == "tmx" else "xliff") is None
    assert not target.exists()
    remaining = [unit_id for unit_id, _ in document.items]
    assert remaining == (
        ["docx:body:p/1"] if how == "started" else ["docx:body:p/0", "docx:body:p/1"]
    )


def test_reading_to_the_end_closes_the_items():
    document = stream_docx(DOCX)
    assert len(list(document.items)) == 2
    assert document.items._closed
    assert next(document.items, None) is None


CLOSED_MID_STEP = """
import sys
from mid_call_close import close_while_inside, pause
from pavix.office import stream_docx

with open(sys.argv[1], "rb") as handle:
    document = stream_docx(handle.read(), "en", "de")
items = document.items
inner = items._items

def paused():
    for n, pair in enumerate(inner):
        if n == 1:
            pause()
        yield pair

items._items = paused()
close_while_inside(lambda: items, lambda: [unit_id for unit_id, _ in items])
"""


def test_a_close_refused_mid_step_leaves_the_items_open(tmp_path):
    # Another thread's close while a step is inside the units is refused by them: the items
    # stay open and the reader gets every unit, in a child judged by its exit status.
    source = tmp_path / "three.docx"
    source.write_bytes(docx_package(word_body("".join(map(word_paragraph, "ABC")))))
    report = run_child(CLOSED_MID_STEP, str(source))
    assert report["close"] == "ValueError: generator already executing"
    assert report["error"] is None
    assert report["result"] == ["docx:body:p/0", "docx:body:p/1", "docx:body:p/2"]
