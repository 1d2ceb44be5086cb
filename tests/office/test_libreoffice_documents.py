"""DOCX and PPTX packages written by LibreOffice headless from text, HTML and flat text and
presentation documents filled with corpus translations: every paragraph python-docx /
python-pptx see, and every corpus string put in, appears exactly once among the imported
units."""

from __future__ import annotations

import html
import io
import shutil
import subprocess
import zipfile
from collections import Counter
from xml.sax.saxutils import escape

import docx
import polib
import pptx
import pytest
from lxml import etree
from office_packages import W

from pavix.office import import_docx, import_pptx

pytestmark = pytest.mark.slow

CATALOGUES = ("glib20.fr.po", "glib20.ja.po", "glib20.ru.po")
DOCX_FILTER = "docx:MS Word 2007 XML"
PPTX_FILTER = "pptx:Impress MS PowerPoint 2007 XML"
PLACEHOLDER_MARKS = set("%{}$")
# A one-pixel PNG, base64 as a flat document embeds it.
PNG = (
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
    "z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="
)


@pytest.fixture(scope="module")
def corpus_strings(corpus):
    """Distinct one-line translations from a few catalogues, a mix of scripts. Strings with
    format directives are left out: the import protects those as placeholders, so their
    unit text differs from the paragraph's on purpose."""
    per_catalogue = []
    for name in CATALOGUES:
        texts = []
        for entry in polib.pofile(str(corpus / "po" / name)).translated_entries():
            text = " ".join(entry.msgstr.split())
            if text and text not in texts and not PLACEHOLDER_MARKS.intersection(text):
                texts.append(text)
        per_catalogue.append(texts[:40])
    # Round robin, so every slice of the list mixes the scripts.
    strings = []
    for texts in zip(*per_catalogue, strict=False):
        strings += [text for text in texts if text not in strings]
    return strings


def _office() -> str:
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None:
        pytest.fail(
            "LibreOffice is missing: scripts/apt-packages.txt installs the Writer and Impress "
            "packages"
        )
    return office


def _convert(tmp_path, source, target_filter: str) -> bytes:
    """Converts with a private user profile, so runs never share or lock one."""
    outdir = tmp_path / "converted"
    done = subprocess.run(
        [
            _office(),
            f"-env:UserInstallation={(tmp_path / 'profile').as_uri()}",
            "--headless",
            "--convert-to",
            target_filter,
            "--outdir",
            str(outdir),
            str(source),
        ],
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert done.returncode == 0, done.stderr
    assert "Error" not in done.stderr, done.stderr
    extension = target_filter.split(":", 1)[0]
    return (outdir / f"{source.stem}.{extension}").read_bytes()


def _python_docx_texts(document) -> Counter:
    texts = [p.text for p in document.paragraphs]
    for table in document.tables:
        for row in table.rows:
            texts += [p.text for cell in row.cells for p in cell.paragraphs]
    for section in document.sections:
        texts += [p.text for p in section.header.paragraphs + section.footer.paragraphs]
    for comment in document.comments:
        texts += [p.text for p in comment.paragraphs]
    return Counter(text for text in texts if text.strip())


def _python_pptx_texts(presentation) -> Counter:
    texts = []
    for slide in presentation.slides:
        shapes = list(slide.shapes)
        if slide.has_notes_slide:
            shapes += list(slide.notes_slide.shapes)
        for shape in shapes:
            if shape.has_text_frame:
                texts += [p.text for p in shape.text_frame.paragraphs]
            if getattr(shape, "has_table", False) and shape.has_table:
                for row in shape.table.rows:
                    texts += [p.text for cell in row.cells for p in cell.text_frame.paragraphs]
    return Counter(text for text in texts if text.strip())


def _html_source(strings) -> str:
    head, rows, rest = strings[:10], strings[10:30], strings[30:]
    cells = "".join(
        f"<tr><td>{html.escape(a)}</td><td>{html.escape(b)}</td></tr>"
        for a, b in zip(rows[::2], rows[1::2], strict=True)
    )
    return (
        '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Corpus</title></head><body>'
        + "".join(f"<h2>{html.escape(s)}</h2>" for s in head[:3])
        + "".join(f"<p>{html.escape(s)}</p>" for s in head[3:])
        + f"<table>{cells}</table>"
        + "<ul>"
        + "".join(f"<li>{html.escape(s)}</li>" for s in rest)
        + "</ul></body></html>"
    )


def _flat_presentation(strings) -> str:
    """A flat ODF presentation, four strings a slide: two paragraphs of a text box, a table
    cell and the speaker notes."""
    ns = (
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
        'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"'
    )
    pages = []
    for number, start in enumerate(range(0, len(strings) - 3, 4), start=1):
        first, second, cell, note = (escape(s) for s in strings[start : start + 4])
        pages.append(
            f'<draw:page draw:name="page{number}">'
            '<draw:frame svg:x="1cm" svg:y="1cm" svg:width="24cm" svg:height="6cm">'
            f"<draw:text-box><text:p>{first}</text:p><text:p>{second}</text:p></draw:text-box>"
            "</draw:frame>"
            '<draw:frame svg:x="1cm" svg:y="8cm" svg:width="24cm" svg:height="3cm">'
            "<table:table><table:table-column/><table:table-row><table:table-cell>"
            f"<text:p>{cell}</text:p></table:table-cell></table:table-row></table:table>"
            "</draw:frame><presentation:notes>"
            '<draw:frame presentation:class="notes" presentation:placeholder="false" '
            'svg:x="1cm" svg:y="1cm" svg:width="15cm" svg:height="10cm">'
            f"<draw:text-box><text:p>{note}</text:p></draw:text-box></draw:frame>"
            "</presentation:notes></draw:page>"
        )
    return (
        f'<?xml version="1.0" encoding="UTF-8"?><office:document {ns} office:version="1.3" '
        'office:mimetype="application/vnd.oasis.opendocument.presentation">'
        "<office:body><office:presentation>"
        + "".join(pages)
        + "</office:presentation></office:body></office:document>"
    )


def _text_units(units) -> Counter:
    return Counter(
        unit.source for unit in units.values() if "office.alt_text" not in unit.extensions
    )


@pytest.mark.parametrize("suffix", ["txt", "html"])
def test_writer_documents_import_every_paragraph_once(tmp_path, corpus_strings, suffix):
    strings = corpus_strings[:60]
    source = tmp_path / f"corpus.{suffix}"
    text = "\n".join(strings) + "\n" if suffix == "txt" else _html_source(strings)
    source.write_text(text, encoding="utf-8")
    data = _convert(tmp_path, source, DOCX_FILTER)
    read = _text_units(import_docx(data, progress=False).data)
    seen = _python_docx_texts(docx.Document(io.BytesIO(data)))
    assert read == seen
    # The converter kept what went in: each corpus string is one paragraph of its own.
    assert all(read[s] == 1 for s in strings), [s for s in strings if read[s] != 1]


def test_impress_deck_imports_every_paragraph_once(tmp_path, corpus_strings):
    strings = corpus_strings[:32]
    source = tmp_path / "deck.fodp"
    source.write_text(_flat_presentation(strings), encoding="utf-8")
    data = _convert(tmp_path, source, PPTX_FILTER)
    units = import_pptx(data, progress=False).data
    read = Counter(
        unit.source
        for unit in units.values()
        if unit.extensions["office.area"] in {"slides", "speaker_notes"}
    )
    oracle = pptx.Presentation(io.BytesIO(data))
    assert len(oracle.slides) == len(strings) // 4
    notes = [
        shape.text_frame.text
        for slide in oracle.slides
        for shape in slide.notes_slide.shapes
        if shape.has_text_frame and shape.text_frame.text
    ]
    assert notes == strings[3::4]
    spoken = [u.source for u in units.values() if u.extensions["office.area"] == "speaker_notes"]
    assert Counter(spoken) == Counter(notes)
    assert read == _python_pptx_texts(oracle)
    assert all(read[s] == 1 for s in strings), [s for s in strings if read[s] != 1]


def _flat_text_document(strings) -> str:
    """A flat ODF text document putting one string in each place a DOCX keeps text: header,
    footer, body, comment, text box, picture description and table cells."""
    header, footer, body, comment, boxed, described, left, right = (escape(s) for s in strings)
    ns = (
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
        'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" '
        'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"'
    )
    return (
        f'<?xml version="1.0" encoding="UTF-8"?><office:document {ns} office:version="1.3" '
        'office:mimetype="application/vnd.oasis.opendocument.text">'
        '<office:automatic-styles><style:page-layout style:name="pm1">'
        '<style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"/>'
        "</style:page-layout></office:automatic-styles>"
        '<office:master-styles><style:master-page style:name="Standard" '
        'style:page-layout-name="pm1">'
        f"<style:header><text:p>{header}</text:p></style:header>"
        f"<style:footer><text:p>{footer}</text:p></style:footer>"
        "</style:master-page></office:master-styles><office:body><office:text>"
        f"<text:p>{body}<office:annotation><dc:creator>Reviewer</dc:creator>"
        f"<text:p>{comment}</text:p></office:annotation></text:p>"
        '<text:p><draw:frame text:anchor-type="as-char" svg:width="6cm" svg:height="2cm">'
        f"<draw:text-box><text:p>{boxed}</text:p></draw:text-box></draw:frame></text:p>"
        '<text:p><draw:frame text:anchor-type="as-char" svg:width="1cm" svg:height="1cm">'
        f"<draw:image><office:binary-data>{PNG}</office:binary-data></draw:image>"
        f"<svg:desc>{described}</svg:desc></draw:frame></text:p>"
        '<table:table><table:table-column table:number-columns-repeated="2"/><table:table-row>'
        f"<table:table-cell><text:p>{left}</text:p></table:table-cell>"
        f"<table:table-cell><text:p>{right}</text:p></table:table-cell>"
        "</table:table-row></table:table></office:text></office:body></office:document>"
    )


def test_writer_document_with_every_text_place(tmp_path, corpus_strings):
    strings = corpus_strings[60:68]
    header, footer, body, comment, boxed, described, left, right = strings
    source = tmp_path / "places.fodt"
    source.write_text(_flat_text_document(strings), encoding="utf-8")
    data = _convert(tmp_path, source, DOCX_FILTER)
    units = import_docx(data, progress=False).data
    seen = _python_docx_texts(docx.Document(io.BytesIO(data)))
    assert seen == Counter([header, footer, body, comment, left, right])
    # python-docx lists neither text-box paragraphs nor alternative texts: lxml counts them
    # in the main document, every w:p of a text box and every non-blank description.
    body_xml = etree.fromstring(zipfile.ZipFile(io.BytesIO(data)).read("word/document.xml"))
    boxes = Counter(
        "".join(p.itertext()) for p in body_xml.iterfind(f".//{{{W}}}txbxContent/{{{W}}}p")
    )
    descriptions = Counter(
        node.get("descr") for node in body_xml.iter() if (node.get("descr") or "").strip()
    )
    assert set(boxes) == {boxed} and set(descriptions) == {described}
    read = Counter(u.source for u in units.values() if "office.alt_text" not in u.extensions)
    assert read == seen + boxes
    alt = Counter(u.source for u in units.values() if "office.alt_text" in u.extensions)
    assert alt == descriptions
