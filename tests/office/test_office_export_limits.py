"""The limits of an office export: translation counts, bytes and lengths, the size of a part
as read and as projected after rewriting, and entries whose data contradicts their record."""

from __future__ import annotations

import os
import struct
import zipfile

import pytest
from lxml import etree
from office_packages import (
    PPTX_TYPES,
    A,
    P,
    docx_package,
    package,
    word_body,
    word_paragraph,
)

from pavix.data.structure import Data
from pavix.office import (
    OfficeExportOptions,
    OfficePackageError,
    OfficeReinsertionError,
    export_docx,
    export_pptx,
    import_docx,
    import_pptx,
)

DOCUMENT = "word/document.xml"


def _docx(tmp_path, inner: str, **more) -> os.PathLike:
    path = tmp_path / "source.docx"
    path.write_bytes(docx_package(word_body(inner), **more))
    return path


def _with_targets(source, targets: dict[str, str]):
    document = import_docx(source, "en", progress=False)
    for unit_id, text in targets.items():
        document.data.setdefault(unit_id, Data(source="")).target = text
    return document


@pytest.mark.parametrize(
    ("targets", "limits", "message"),
    [
        (
            {"docx:body:p/0": "a", "docx:body:p/1": "b"},
            {"max_translation_units": 2},
            None,
        ),
        (
            {"docx:body:p/0": "a", "docx:body:p/1": "b", "docx:body:p/2": "c"},
            {"max_translation_units": 2},
            "Office translations exceed max_translation_units (2)",
        ),
        # The unit id and the text together, in UTF-8 bytes: 13 + 2 for "ü".
        ({"docx:body:p/0": "ü"}, {"max_translation_bytes": 15}, None),
        (
            {"docx:body:p/0": "ü"},
            {"max_translation_bytes": 14},
            "Office translations exceed max_translation_bytes (14)",
        ),
        # Characters, not bytes.
        ({"docx:body:p/0": "üüü"}, {"max_text_unit_chars": 3}, None),
        (
            {"docx:body:p/0": "üüüü"},
            {"max_text_unit_chars": 3},
            "Office translation exceeds max_text_unit_chars",
        ),
        # An empty translation is stored and counted.
        (
            {"docx:body:p/0": "", "docx:body:p/1": ""},
            {"max_translation_units": 1},
            "Office translations exceed max_translation_units (1)",
        ),
        (
            {},
            {"max_text_unit_chars": 0, "max_translation_units": 0, "max_translation_bytes": 0},
            "max_text_unit_chars must be at least 1",
        ),
        (
            {},
            {"max_translation_units": 0, "max_translation_bytes": 0},
            "max_translation_units must be at least 1",
        ),
        ({}, {"max_translation_bytes": 0}, "max_translation_bytes must be at least 1"),
    ],
)
def test_translation_limits(tmp_path, monkeypatch, targets, limits, message):
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setenv("TMPDIR", str(scratch))
    source = _docx(tmp_path, "".join(word_paragraph(t) for t in "xyz"))
    document = _with_targets(source, targets)
    output = tmp_path / "out.docx"
    options = OfficeExportOptions(**limits)
    if message is None:
        assert export_docx(document, output, options=options).units_written == len(targets)
    else:
        with pytest.raises(OfficeReinsertionError) as caught:
            export_docx(document, output, options=options)
        assert str(caught.value) == message
        assert not output.exists()
    assert os.listdir(scratch) == []  # the spool's directory is gone either way


def test_a_later_target_for_the_same_unit_wins(tmp_path):
    source = _docx(tmp_path, word_paragraph("x"))
    document = import_docx(source, "en", progress=False)
    (unit_id,) = document.data
    pairs = [
        (unit_id, Data(source="x", target="first")),
        (unit_id, Data(source="x", target="second")),
    ]
    from pavix.data.structure import StreamingStructure

    streaming = StreamingStructure(
        source_locale="en", target_locale=None, items=iter(pairs), extensions={}
    )
    options = OfficeExportOptions(max_translation_bytes=2 * len(unit_id) + 11)
    export_docx(streaming, tmp_path / "out.docx", source_docx=source, options=options)
    texts = [u.source for u in import_docx(tmp_path / "out.docx", progress=False).data.values()]
    assert texts == ["second"]
    with pytest.raises(OfficeReinsertionError, match="max_translation_bytes"):
        streaming.items = iter(pairs)
        export_docx(
            streaming,
            tmp_path / "out.docx",
            source_docx=source,
            options=OfficeExportOptions(max_translation_bytes=2 * len(unit_id) + 10),
        )


def _part_size(source, part: str) -> tuple[int, int]:
    """The part's size as stored and as written back: declaration, content and the line feed
    libxml2 ends a document with."""
    with zipfile.ZipFile(source) as archive:
        raw = archive.read(part)
    tree = etree.fromstring(raw).getroottree()
    return len(raw), len(etree.tostring(tree, xml_declaration=True, encoding="UTF-8")) + 1


LONG = "long text " * 50


def test_selected_part_size_as_read(tmp_path):
    source = _docx(tmp_path, word_paragraph(LONG))
    document = _with_targets(source, {"docx:body:p/0": "y"})
    raw, written = _part_size(source, DOCUMENT)
    export_docx(
        document, tmp_path / "out.docx", options=OfficeExportOptions(max_unit_bytes=written + 64)
    )
    with pytest.raises(OfficePackageError) as caught:
        export_docx(
            document, tmp_path / "out.docx", options=OfficeExportOptions(max_unit_bytes=raw - 1)
        )
    assert str(caught.value) == "Office XML part exceeds max_unit_bytes: word/document.xml"


@pytest.mark.parametrize(
    ("inner", "translation", "growth"),
    [
        # A paragraph without text gains a run and a text element: 3 + 256.
        ("<w:p/>", "abc", 259),
        # Two texts of five letters replaced by two letters: 2 + 64 - 10.
        ("<w:p><w:r><w:t>abcde</w:t></w:r><w:r><w:t>fghij</w:t></w:r></w:p>", "xy", 56),
        # An ampersand takes five bytes once escaped.
        ("<w:p/>", "&", 261),
    ],
)
def test_projected_word_paragraph_growth(tmp_path, inner, translation, growth):
    source = _docx(tmp_path, inner)
    document = _with_targets(source, {"docx:body:p/0": translation})
    _, written = _part_size(source, DOCUMENT)
    output = tmp_path / "out.docx"
    export_docx(document, output, options=OfficeExportOptions(max_unit_bytes=written + growth))
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(
            document, output, options=OfficeExportOptions(max_unit_bytes=written + growth - 1)
        )
    assert (
        str(caught.value) == "Office rewritten XML part exceeds max_unit_bytes: word/document.xml"
    )


def _pptx(tmp_path, slide_xml: str):
    path = tmp_path / "source.pptx"
    path.write_bytes(
        package(
            {
                "[Content_Types].xml": PPTX_TYPES,
                "ppt/presentation.xml": "<p/>",
                "ppt/slides/slide1.xml": slide_xml,
            }
        )
    )
    return path


@pytest.mark.parametrize(
    ("body", "unit_id", "translation", "growth"),
    [
        # Two lines of a run without properties: 3 + 2 x 192 + 64, less the two letters removed.
        ("<a:p><a:r><a:t>xy</a:t></a:r></a:p>", "pptx:slide/1:p/0", "a\nb", 3 + 2 * 192 + 64 - 2),
        # A quotation mark in an attribute takes six bytes, less the two of the old value.
        (
            "<p:nvSpPr><p:cNvPr id='1' name='n' descr='ab'/></p:nvSpPr>",
            "pptx:slide/1:alt/5/descr",
            '"',
            4,
        ),
    ],
)
def test_projected_presentation_growth(tmp_path, body, unit_id, translation, growth):
    slide_xml = (
        f'<p:sld xmlns:p="{P}" xmlns:a="{A}"><p:cSld><p:spTree><p:sp>{body}'
        "</p:sp></p:spTree></p:cSld></p:sld>"
    )
    source = _pptx(tmp_path, slide_xml)
    document = import_pptx(source, progress=False)
    assert list(document.data) == [unit_id]
    document.data[unit_id].target = translation
    _, written = _part_size(source, "ppt/slides/slide1.xml")
    output = tmp_path / "out.pptx"
    export_pptx(document, output, options=OfficeExportOptions(max_unit_bytes=written + growth))
    with pytest.raises(OfficeReinsertionError, match="^Office rewritten XML part exceeds"):
        export_pptx(
            document, output, options=OfficeExportOptions(max_unit_bytes=written + growth - 1)
        )


def test_part_without_a_translation_is_not_measured(tmp_path):
    header = word_body(word_paragraph("h"))
    source = _docx(tmp_path, word_paragraph(LONG), **{"word/header1.xml": header})
    document = _with_targets(source, {"docx:header/1:p/0": "Kopf"})
    raw, written = _part_size(source, DOCUMENT)
    # The body could not be rewritten within the limit, but nothing goes into it.
    result = export_docx(
        document, tmp_path / "out.docx", options=OfficeExportOptions(max_unit_bytes=raw)
    )
    assert result.units_written == 1
    assert written > raw


def _patch_declared_size(data: bytearray, name: bytes, delta: int) -> None:
    """Changes the uncompressed size of `name` in its local and central records."""
    central = 0
    while True:
        central = data.index(b"PK\x01\x02", central)
        length = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46 : central + 46 + length] == name:
            break
        central += 4
    size = struct.unpack_from("<I", data, central + 24)[0]
    struct.pack_into("<I", data, central + 24, size + delta)
    local = struct.unpack_from("<I", data, central + 42)[0]
    struct.pack_into("<I", data, local + 22, size + delta)


@pytest.mark.parametrize("delta", [-1, 1])
def test_entry_whose_data_contradicts_its_record(tmp_path, delta):
    blob = bytes(range(256)) * 4
    data = bytearray(docx_package(word_body(word_paragraph("x")), **{"word/media/blob.bin": blob}))
    _patch_declared_size(data, b"word/media/blob.bin", delta)
    source = tmp_path / "source.docx"
    source.write_bytes(bytes(data))
    document = _with_targets(source, {"docx:body:p/0": "y"})
    with pytest.raises(OfficePackageError) as caught:
        export_docx(document, tmp_path / "out.docx")
    assert str(caught.value) == (
        "Office ZIP entry size does not match its directory record: word/media/blob.bin"
    )
    assert not (tmp_path / "out.docx").exists()
