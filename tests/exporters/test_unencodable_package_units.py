"""A translation no package can hold (a lone surrogate: a JSON file's "\\ud800" reads as one)
is refused by the DOCX, PPTX and IDML regenerations and exports as by every other writer:
naming the unit and the output, nothing written, no scratch file left. DOCX and PPTX keep
the Office error family; the same document without the surrogate is written, and
python-docx, python-pptx and lxml read every translation back."""

from __future__ import annotations

import io
import os
import tempfile
import zipfile
from pathlib import Path

import docx
import pptx
import pytest
from lxml import etree
from page_and_package import idml_package
from pptx.util import Inches

import pavix.parse.write.regen as regen
from pavix.data.structure import Data, TargetData
from pavix.exporters import export_docx, export_idml, export_pptx
from pavix.importers import import_idml
from pavix.office import OfficeReinsertionError, import_docx, import_pptx

SURROGATE = "\ud800"
SOURCES = ("Open", "Close")


def _docx(folder: Path) -> Path:
    document = docx.Document()
    for text in SOURCES:
        document.add_paragraph(text)
    path = folder / "source.docx"
    document.save(path)
    return path


def _pptx(folder: Path) -> Path:
    deck = pptx.Presentation()
    frame = (
        deck.slides.add_slide(deck.slide_layouts[6])
        .shapes.add_textbox(Inches(1), Inches(1), Inches(4), Inches(2))
        .text_frame
    )
    frame.text = SOURCES[0]
    frame.add_paragraph().text = SOURCES[1]
    path = folder / "source.pptx"
    deck.save(path)
    return path


def _idml(folder: Path) -> Path:
    return idml_package(folder / "source.idml", SOURCES)


def _docx_texts(path: Path) -> list[str]:
    return [paragraph.text for paragraph in docx.Document(path).paragraphs]


def _pptx_texts(path: Path) -> list[str]:
    [deck_slide] = pptx.Presentation(path).slides
    return [p.text for shape in deck_slide.shapes for p in shape.text_frame.paragraphs]


def _idml_texts(path: Path) -> list[str]:
    with zipfile.ZipFile(path) as archive:
        story = etree.fromstring(archive.read("Stories/Story_u1.xml"))
    return [content.text for content in story.iter("Content")]


def _read_idml(path, source_locale, target_locale, progress):
    return import_idml(str(path), source_locale, target_locale, progress=progress)


# format: (source maker, reader, export, text reader, refusal class)
FORMATS = {
    "docx": (_docx, import_docx, export_docx, _docx_texts, OfficeReinsertionError),
    "pptx": (_pptx, import_pptx, export_pptx, _pptx_texts, OfficeReinsertionError),
    "idml": (_idml, _read_idml, export_idml, _idml_texts, ValueError),
}


def _road(road: str, fmt: str, document, source: Path, output):
    if road == "regen":
        return getattr(regen, fmt)(document, source, output)
    return FORMATS[fmt][2](document, output, source)


def _translated(fmt: str, source: Path, field: str, bad: str):
    """The package's two units translated, the second as `field` holds `bad`: its translation,
    its entry for the document's locale, or (with an extra unit) its id; the unit named."""
    document = FORMATS[fmt][1](source, "en", "fr", progress=False)
    first, second = (
        unit_id
        for text in SOURCES
        for unit_id, unit in document.data.items()
        if unit.source == text
    )
    document.data[first].target = "Ouvrir"
    if field == "target":
        document.data[second].target = f"Fer{bad}mer"
    elif field == "targets":
        document.data[second].targets["fr"] = TargetData(text=f"Fer{bad}mer")
    else:
        document.data[second].target = "Fermer"
        document.data[f"extra{bad}"] = Data(source="x", target="y")
        return document, f"extra{bad}"
    return document, second


@pytest.fixture
def scratch(tmp_path, monkeypatch):
    """The temporary folder of the run, to see the translation spool leave nothing."""
    folder = tmp_path / "scratch"
    folder.mkdir()
    monkeypatch.setenv("TMPDIR", str(folder))
    monkeypatch.setattr(tempfile, "tempdir", None)
    return folder


@pytest.mark.parametrize("field", ["target", "targets", "id"])
@pytest.mark.parametrize("road", ["regen", "export"])
@pytest.mark.parametrize("fmt", FORMATS)
def test_unit_no_package_can_hold_is_named_and_nothing_is_written(
    tmp_path, scratch, fmt, road, field
):
    work = tmp_path / "work"
    work.mkdir()
    source = FORMATS[fmt][0](work)
    output = work / f"out.{fmt}"
    output.write_bytes(b"previous")
    document, unit = _translated(fmt, source, field, SURROGATE)
    with pytest.raises(FORMATS[fmt][4]) as refused:
        _road(road, fmt, document, source, output)
    assert str(refused.value) == (
        f"nothing was written to {str(output)!r}: unit {unit!r} holds a lone surrogate, "
        "which UTF-8 cannot encode"
    )
    assert not isinstance(refused.value, UnicodeError)
    assert output.read_bytes() == b"previous"
    assert sorted(os.listdir(work)) == sorted([source.name, output.name])
    assert os.listdir(scratch) == []

    # The same document without the surrogate goes the same road and is read back whole.
    document, _ = _translated(fmt, source, "target", "")
    _road(road, fmt, document, source, output)
    assert FORMATS[fmt][3](output) == ["Ouvrir", "Fermer"]


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
def test_office_outputs_of_every_kind_are_named(tmp_path, scratch, fmt):
    source = FORMATS[fmt][0](tmp_path)
    export = FORMATS[fmt][2]
    # A byte sink receives nothing and is named as it was given.
    document, unit = _translated(fmt, source, "target", SURROGATE)
    sink = io.BytesIO()
    with pytest.raises(OfficeReinsertionError, match=f"^nothing was written to {sink!r}: "):
        export(document, sink, source)
    assert sink.getvalue() == b""
    # One package per locale: the folder is named, and neither it nor a staging folder made.
    document, unit = _translated(fmt, source, "targets", SURROGATE)
    document.target_locale, document.target_locales = None, ("fr", "de")
    document.data[unit].targets["de"] = TargetData(text="Schließen")
    folder = tmp_path / "per-locale"
    with pytest.raises(OfficeReinsertionError) as refused:
        export(document, folder, source)
    assert str(refused.value).startswith(f"nothing was written to {str(folder)!r}: unit {unit!r}")
    assert sorted(os.listdir(tmp_path)) == sorted(["scratch", source.name])
    assert os.listdir(scratch) == []
