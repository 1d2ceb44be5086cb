"""An export's spool or its projected units closed by another thread while the export is
inside them (reading the document, which runs interpreter code): the close is refused and
changes nothing, and the export writes every translation. Each case runs in a child process
judged by its exit status (see mid_call_close)."""

import zipfile

import html5lib
import pytest
from lxml import etree
from mid_call_close import BORROWED, run_child
from pavix.pavixcore import exporters_html

PAGE = """<!DOCTYPE html>
<html lang="en"><head><title>Title</title></head>
<body><h1>Heading</h1><p>First paragraph</p><p>Second paragraph</p><p>Third one</p></body>
</html>
"""

IDML_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
IDML_TEXTS = ["Alpha text", "Beta text", "Gamma text", "Delta text"]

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


def idml_package(path):
    paragraphs = "".join(
        '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
        f"<Content>{text}</Content></CharacterStyleRange></ParagraphStyleRange>"
        for text in IDML_TEXTS
    )
    story = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        f'<idPkg:Story xmlns:idPkg="{IDML_NS}" DOMVersion="8.0"><Story Self="u1">{paragraphs}'
        "</Story></idPkg:Story>"
    )
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
        archive.writestr("Stories/Story_u1.xml", story, zipfile.ZIP_DEFLATED)
    return path


def html_texts(path):
    root = html5lib.parse(path.read_bytes(), treebuilder="lxml", namespaceHTMLElements=False)
    return [text.strip() for text in root.xpath("//text()") if text.strip()]


def idml_texts(path):
    with zipfile.ZipFile(path) as archive:
        story = etree.fromstring(archive.read("Stories/Story_u1.xml"))
    return [content.text for content in story.iter("Content")]


@pytest.mark.parametrize(
    ("fmt", "function", "name"),
    [
        ("html", "_export_from_source", "spool"),
        ("html", "_export_from_source", "items"),  # the export projection of the units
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
