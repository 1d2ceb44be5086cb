"""Office links through the translation memory: a translated Word document loaded into the
memory, and written back from the memory's document of it or from a match for the unit's own
words, holds its link around the translated words (lxml on the written part, the relationship
read from the package)."""

from __future__ import annotations

import zipfile

import docx
from docx.opc.constants import RELATIONSHIP_TYPE
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from lxml import etree

import pavix

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
SOURCE = "Read the {PAVIX_P1}annual report{PAVIX_P2} today."
TRANSLATION = "Lesen Sie heute den {PAVIX_P1}Jahresbericht{PAVIX_P2}."


def _word_document(path) -> None:
    document = docx.Document()
    paragraph = document.add_paragraph()
    paragraph.add_run("Read the ")
    link = OxmlElement("w:hyperlink")
    link.set(
        qn("r:id"),
        paragraph.part.relate_to(
            "https://example.org/report", RELATIONSHIP_TYPE.HYPERLINK, is_external=True
        ),
    )
    run = OxmlElement("w:r")
    text = OxmlElement("w:t")
    text.text = "annual report"
    run.append(text)
    link.append(run)
    paragraph._p.append(link)
    paragraph.add_run(" today.")
    document.save(path)


def _marked(path) -> str:
    """The body's paragraph as written, its link as [words](target)."""
    with zipfile.ZipFile(path) as archive:
        rels = etree.fromstring(archive.read("word/_rels/document.xml.rels"))
        targets = {rel.get("Id"): rel.get("Target") for rel in rels}
        paragraph = etree.fromstring(archive.read("word/document.xml")).find(f".//{{{W}}}p")
    out = []
    for child in paragraph:
        words = "".join(t.text or "" for t in child.iter(f"{{{W}}}t"))
        if etree.QName(child).localname == "hyperlink":
            words = f"[{words}]({targets[child.get(f'{{{R}}}id')]})"
        out.append(words)
    return "".join(out)


def test_a_link_comes_back_from_the_memory_around_its_words(memory, tmp_path):
    source = tmp_path / "report.docx"
    _word_document(source)
    document = pavix.parse.docx(source, "en", "de")
    (unit,) = document.data.values()
    assert unit.source == SOURCE
    unit.target = TRANSLATION
    memory.setup_sync()
    memory.load_sync(document, progress=False)

    stored = memory.to_document_sync(source_locale="en", target_locale="de")
    pavix.parse.write.docx(stored, tmp_path / "stored.docx", source)

    matched = pavix.parse.docx(source, "en", "de")
    (unit,) = matched.data.values()
    (best, *_) = memory.match_sync(source=unit.source, source_locale="en", target_locale="de")
    assert best.translation == TRANSLATION
    unit.target = best.translation
    pavix.parse.write.docx(matched, tmp_path / "matched.docx", source)

    expected = "Lesen Sie heute den [Jahresbericht](https://example.org/report)."
    assert _marked(tmp_path / "stored.docx") == expected
    assert _marked(tmp_path / "matched.docx") == expected
