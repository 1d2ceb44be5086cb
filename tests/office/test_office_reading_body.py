"""DOCX and PPTX come in through one office reading body, bound to the format by each public
path and by the detected-file dispatch: every form reads its own format, and a failure names
the file the caller handed over."""

from __future__ import annotations

import asyncio
import tempfile

import docx
import pptx
import pytest

import pavix
from pavix import importers
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix.data.structure import BaseStructure, StreamingStructure

TEXTS = ["First paragraph", "Second paragraph"]


@pytest.fixture(autouse=True)
def own_temporary_folder(tmp_path, monkeypatch):
    # Streams and bytes are copied into unnamed temporary files: kept under this test's folder.
    folder = tmp_path / "scratch"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))


def _word(path):
    document = docx.Document()
    for text in TEXTS:
        document.add_paragraph(text)
    document.save(path)


def _slides(path):
    presentation = pptx.Presentation()
    shape = presentation.slides.add_slide(presentation.slide_layouts[5]).shapes.title
    shape.text_frame.text = TEXTS[0]
    shape.text_frame.add_paragraph().text = TEXTS[1]
    presentation.save(path)


MAKERS = {"docx": _word, "pptx": _slides}


def _units(result):
    """(unit id, source) of what a reading form returned, read to its end."""
    if isinstance(result, BaseStructure):
        return [(unit_id, unit.source) for unit_id, unit in result.data.items()]
    if isinstance(result, StreamingStructure):
        return [(unit_id, unit.source) for unit_id, unit in result.items]

    async def drain():
        return [(unit_id, unit.source) async for unit_id, unit in result]

    return asyncio.run(drain())


# Each form of the detected-file dispatch, the class it returns and the format package's
# function of the same form.
FORMS = [
    ("import_file", BaseStructure, "import_{}"),
    ("stream_file", StreamingStructure, "stream_{}"),
    ("import_file_async", AsyncExtractionBridge, "import_{}_async"),
]


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
@pytest.mark.parametrize(("detected", "returns", "direct"), FORMS)
def test_a_detected_package_is_read_as_its_format_in_each_form(
    tmp_path, fmt, detected, returns, direct
):
    path = tmp_path / f"made.{fmt}"
    MAKERS[fmt](path)
    result = getattr(importers, detected)(str(path))
    assert type(result) is returns
    if not isinstance(result, AsyncExtractionBridge):
        assert result.extensions["input_format"] == fmt
    units = _units(result)
    # The texts python-docx and python-pptx wrote come first (a presentation's masters and
    # layouts follow its slides), each unit named by its own format.
    assert [source for _, source in units][: len(TEXTS)] == TEXTS
    assert all(unit_id.startswith(fmt + ":") for unit_id, _ in units)
    # The same as the format's own function of that form reads.
    assert _units(getattr(importers, direct.format(fmt))(str(path))) == units


def _reading_paths():
    paths = []
    for fmt in ("docx", "pptx"):
        paths += [
            (f"importers.import_{fmt}", getattr(importers, f"import_{fmt}")),
            (f"importers.stream_{fmt}", getattr(importers, f"stream_{fmt}")),
            (f"importers.import_{fmt}_async", getattr(importers, f"import_{fmt}_async")),
            (f"parse.{fmt}", getattr(pavix.parse, fmt)),
            (f"stream.{fmt}", getattr(pavix.stream, fmt)),
        ]
    return paths


@pytest.mark.parametrize(("name", "read"), _reading_paths(), ids=[n for n, _ in _reading_paths()])
def test_a_failed_read_names_the_stream_it_came_from(tmp_path, name, read):
    # A stream the caller opened is read through an unnamed copy: the failure names the file
    # the stream was opened from, whether it comes at the call or as the units are read.
    path = tmp_path / "broken.package"
    path.write_bytes(b"PK\x03\x04 not a package")
    with open(path, "rb") as stream, pytest.raises(ValueError) as caught:
        _units(read(stream, "en", "de"))
    assert str(caught.value).startswith(f"{path}: "), str(caught.value)
