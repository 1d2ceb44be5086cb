"""Regenerating an HTML page or an IDML package onto an output path that already holds a file
(of the very size the new output has, or longer): the new file replaces the old one whole,
with no stale bytes left behind and nothing written into the old file itself (a hard link to
it keeps the old bytes). Judged by html5lib, zipfile's testzip and unzip -t."""

import os
import shutil
import subprocess
import zipfile

import html5lib
import pytest
from lxml import etree

import pavix.parse
from pavix.parse import write

PAGE = "<!DOCTYPE html><html><head></head><body><p>Hello world</p><p>Good morning</p></body></html>"
STORY = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<idPkg:Story xmlns:idPkg="http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"'
    ' DOMVersion="8.0"><Story Self="u1">'
    '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
    "<Content>Hello world</Content></CharacterStyleRange></ParagraphStyleRange>"
    '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
    "<Content>Good morning</Content></CharacterStyleRange></ParagraphStyleRange>"
    "</Story></idPkg:Story>"
)
GERMAN = {"Hello world": "Hallo Welt", "Good morning": "Guten Morgen"}


def _page(path):
    path.write_text(PAGE, encoding="utf-8")


def _package(path):
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        package.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
        package.writestr("Stories/Story_u1.xml", STORY, zipfile.ZIP_DEFLATED)


def _page_texts(path):
    tree = html5lib.parse(path.read_bytes(), namespaceHTMLElements=False)
    return ["".join(p.itertext()) for p in tree.iter("p")]


def _package_texts(path):
    with zipfile.ZipFile(path) as package:
        assert package.testzip() is None
        story = etree.fromstring(package.read("Stories/Story_u1.xml"))
    if shutil.which("unzip"):
        done = subprocess.run(["unzip", "-tq", str(path)], capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr
    return [
        "".join(c.text or "" for c in p.iter("Content")) for p in story.iter("ParagraphStyleRange")
    ]


KINDS = {"html": (_page, _page_texts), "idml": (_package, _package_texts)}


@pytest.mark.parametrize("extra", [0, 4096], ids=["same size", "longer"])
@pytest.mark.parametrize("kind", sorted(KINDS))
def test_regeneration_replaces_an_existing_output_whole(tmp_path, kind, extra):
    make, texts = KINDS[kind]
    original = tmp_path / f"original.{kind}"
    make(original)
    document = getattr(pavix.parse, kind)(str(original))
    for unit in document.data.values():
        unit.target = GERMAN[unit.source]
    regenerate = getattr(write.regen, kind)
    fresh = tmp_path / f"fresh.{kind}"
    regenerate(document, str(original), str(fresh))
    assert texts(fresh) == ["Hallo Welt", "Guten Morgen"]

    out = tmp_path / f"out.{kind}"
    old = b"\xff" * (fresh.stat().st_size + extra)  # no byte of it is valid UTF-8 or ZIP
    out.write_bytes(old)
    link = tmp_path / "link"
    os.link(out, link)
    regenerate(document, str(original), str(out))
    assert out.read_bytes() == fresh.read_bytes()
    assert texts(out) == ["Hallo Welt", "Guten Morgen"]
    assert link.read_bytes() == old  # the old file was replaced, not written into
