"""A small IDML package to translate, and the texts of an HTML page or an IDML package as
html5lib and lxml read them: what the tests of exports closed mid-call write and judge."""

import zipfile

import html5lib
from lxml import etree

IDML_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
IDML_TEXTS = ["Alpha text", "Beta text", "Gamma text", "Delta text"]


def idml_package(path, texts=IDML_TEXTS):
    """An IDML package at `path` with one Story whose paragraphs hold `texts`."""
    paragraphs = "".join(
        '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
        f"<Content>{text}</Content></CharacterStyleRange></ParagraphStyleRange>"
        for text in texts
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
