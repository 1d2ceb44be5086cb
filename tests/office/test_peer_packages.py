"""Every DOCX and PPTX of the shared corpus, exported with every unit translated: the
translations read back at their own paragraphs with python-docx and python-pptx, and with a
re-import; every entry the export did not rewrite is the source's own, bytes and record
(extra fields included); LibreOffice shows the translations of a few documents."""

from __future__ import annotations

import shutil
import subprocess
import zipfile

import docx
import pptx
import pytest
from corpus_lookup import corpus_dir
from docx.oxml.ns import qn as docx_qn
from docx.text.paragraph import Paragraph
from pptx.oxml.ns import qn as pptx_qn
from pptx.text.text import _Paragraph

from pavix.office import export_docx, export_pptx, import_docx, import_pptx


def _peers(kind: str) -> list:
    try:
        return sorted((corpus_dir() / "peers" / kind).glob("*/*." + kind))
    except FileNotFoundError:
        return []


DOCX_FILES = _peers("docx")
PPTX_FILES = _peers("pptx")
# What an entry record carries over; the version fields, flags and offsets are the writer's.
RECORD = (
    "date_time",
    "compress_type",
    "create_system",
    "external_attr",
    "internal_attr",
    "comment",
    "extra",
)


def _translated(index: int, text: str) -> str:
    # A unit's own marker, then its text: every translation differs from every other and
    # keeps the source's tabs and line feeds where they were.
    return f"⟦{index}⟧ Ü{text}"


def _export(path, reader, writer, tmp_path):
    document = reader(path, "en", "de", progress=False)
    for index, unit in enumerate(document.data.values()):
        unit.target = _translated(index, unit.source)
    output = tmp_path / ("out" + path.suffix)
    result = writer(document, output)
    assert result.units_written == len(document.data)
    again = reader(output, "de", progress=False)
    assert {key: unit.source for key, unit in again.data.items()} == {
        key: unit.target for key, unit in document.data.items()
    }
    return document, output


def _same_untouched_entries(source, output, rewritten: set[str]) -> None:
    with zipfile.ZipFile(source) as before, zipfile.ZipFile(output) as after:
        old, new = before.infolist(), after.infolist()
        assert [i.filename for i in new] == [i.filename for i in old]
        assert after.comment == before.comment
        for a, b in zip(old, new, strict=True):
            if a.filename in rewritten:
                continue
            assert [getattr(b, k) for k in RECORD] == [getattr(a, k) for k in RECORD], a.filename
            assert (b.CRC, b.compress_size, b.file_size) == (a.CRC, a.compress_size, a.file_size)
            assert after.read(b) == before.read(a), a.filename


def _rewritten(document) -> set[str]:
    return {unit.extensions["office.part"] for unit in document.data.values()}


@pytest.mark.parametrize("path", DOCX_FILES, ids=[p.name for p in DOCX_FILES])
def test_every_corpus_document_takes_every_translation(path, tmp_path):
    document, output = _export(path, import_docx, export_docx, tmp_path)
    _same_untouched_entries(path, output, _rewritten(document))
    # python-docx reads each body paragraph the reader read alike at its own index.
    source_paragraphs = list(docx.Document(path).element.body.iter(docx_qn("w:p")))
    written_paragraphs = list(docx.Document(output).element.body.iter(docx_qn("w:p")))
    assert len(written_paragraphs) == len(source_paragraphs)
    for unit_id, unit in document.data.items():
        if not unit_id.startswith("docx:body:p/"):
            continue
        index = int(unit_id.rsplit("/", 1)[1])
        if Paragraph(source_paragraphs[index], None).text == unit.source:
            assert Paragraph(written_paragraphs[index], None).text == unit.target, unit_id


def _slide_paragraphs(path) -> dict[str, list]:
    deck = pptx.Presentation(path)
    return {
        slide.part.partname.lstrip("/"): list(slide._element.iter(pptx_qn("a:p")))
        for slide in deck.slides
    }


def _pptx_text(paragraph) -> str:
    return _Paragraph(paragraph, None).text.replace("\v", "\n")


@pytest.mark.parametrize("path", PPTX_FILES, ids=[p.name for p in PPTX_FILES])
def test_every_corpus_deck_takes_every_translation(path, tmp_path):
    document, output = _export(path, import_pptx, export_pptx, tmp_path)
    _same_untouched_entries(path, output, _rewritten(document))
    before, after = _slide_paragraphs(path), _slide_paragraphs(output)
    for unit_id, unit in document.data.items():
        part = unit.extensions["office.part"]
        if ":p/" not in unit_id or part not in before:
            continue
        index = int(unit_id.rsplit("/", 1)[1])
        if _pptx_text(before[part][index]) == unit.source:
            assert _pptx_text(after[part][index]) == unit.target, unit_id


@pytest.mark.slow
def test_libreoffice_shows_the_translations(tmp_path):
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None or not DOCX_FILES:
        pytest.skip("LibreOffice or the corpus is missing")
    # A small sample keeps the run short: the largest three documents.
    sample = sorted(DOCX_FILES, key=lambda p: p.stat().st_size)[-3:]
    for number, path in enumerate(sample):
        folder = tmp_path / str(number)
        folder.mkdir()
        document, output = _export(path, import_docx, export_docx, folder)
        subprocess.run(
            [
                office,
                "--headless",
                f"-env:UserInstallation=file://{tmp_path}/profile",
                "--convert-to",
                "txt:Text (encoded):UTF8",
                "--outdir",
                str(folder),
                str(output),
            ],
            check=True,
            capture_output=True,
            timeout=180,
        )
        shown = (folder / "out.txt").read_text(encoding="utf-8-sig")
        for unit_id, unit in document.data.items():
            if unit_id.startswith("docx:body:p/") and "\n" not in unit.target:
                assert unit.target.split("\t")[0] in shown, (path.name, unit_id)
