"""Every DOCX and PPTX package of the peers corpus (python-docx's and python-pptx's own test
files) read without a failure, each part's units agreeing with the paragraphs the library that
ships the file finds in that part.

Documented rules where they differ:
- Paragraphs holding only white space are no units.
- A field (a:fld: slide numbers, dates) is text the application makes, not text to
  translate: its text is left out of the peer's paragraph.
- python-pptx gives a line break (a:br) as a vertical tab; the reader gives a line feed.
- A picture's or shape's description (cNvPr descr) is a unit of its own.
- Document properties (docProps/): the properties read are texts of their part.
- Slide masters, layouts and notes masters are compared where the reader reads them; every
  slide and notes slide with text must be read.
"""

import collections
import zipfile

import docx
import docx.oxml
import pptx
import pptx.oxml
import pytest
from corpus_lookup import corpus_dir
from docx.text.paragraph import Paragraph
from lxml import etree
from pptx.text.text import _Paragraph

import pavix

W_P = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}p"
A_P = "{http://schemas.openxmlformats.org/drawingml/2006/main}p"
A_FLD = "{http://schemas.openxmlformats.org/drawingml/2006/main}fld"


def _peer_files(suffix):
    try:
        return sorted((corpus_dir() / "peers" / suffix).glob(f"*/*.{suffix}"))
    except FileNotFoundError:
        return []


FILES = [*_peer_files("docx"), *_peer_files("pptx")]


def _our_parts(path):
    reader = getattr(pavix.parse, path.suffix[1:])
    document = reader(str(path), runtime_placeholders=False, inline_placeholders=False)
    parts = collections.defaultdict(list)
    for data in document.data.values():
        parts[data.extensions["office.part"]].append(data.source)
    return parts


def _peer_paragraphs(path, blob):
    """The non-blank paragraph texts of one part, as the peer library reads them."""
    if path.suffix == ".docx":
        root = docx.oxml.parse_xml(blob)
        texts = [Paragraph(p, None).text for p in root.iter(W_P)]
    else:
        root = pptx.oxml.parse_xml(blob)
        for field in list(root.iter(A_FLD)):
            field.getparent().remove(field)
        texts = [_Paragraph(p, None).text.replace("\v", "\n") for p in root.iter(A_P)]
    return [text for text in texts if text.strip()]


def _descriptions(blob):
    root = etree.fromstring(blob)
    return {node.get("descr") for node in root.iter("{*}cNvPr") if node.get("descr")}


def test_the_corpus_is_there(corpus):
    assert len(FILES) >= 100


@pytest.mark.parametrize("path", FILES, ids=[path.name for path in FILES])
def test_peer_package_reads_as_its_library_reads_it(path):
    ours = _our_parts(path)
    with zipfile.ZipFile(path) as package:
        for part, texts in ours.items():
            blob = package.read(part)
            if part.startswith("docProps/"):
                stored = {node.text for node in etree.fromstring(blob).iter() if node.text}
                assert set(texts) <= stored, part
                continue
            described = _descriptions(blob)
            ours_in_part = [text for text in texts if text.strip() and text not in described]
            assert ours_in_part == _peer_paragraphs(path, blob), part
        for part in package.namelist():
            if part.startswith(("ppt/slides/slide", "ppt/notesSlides/")) and part.endswith(".xml"):
                assert part in ours or not _peer_paragraphs(path, package.read(part)), part
    # The library opens it too.
    (docx.Document if path.suffix == ".docx" else pptx.Presentation)(str(path))
