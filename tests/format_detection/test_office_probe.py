"""Office packages: macro-enabled ones refused, hostile archives refused on their directory
alone, and DOCX, PPTX and XLSX told apart in memory."""

import io
import struct
import warnings
import zipfile

import pytest

from pavix import format_detection as fd
from pavix.format_detection import PavixInputFormat as F
from pavix.format_detection import detect_format, detect_format_from_bytes

MACRO = "Macro-enabled Office byte input is not supported"


def package(entries) -> bytes:
    out = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns about duplicate names
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zf:
            for name, content in entries:
                zf.writestr(name, content)
    return out.getvalue()


def types(content_type: str) -> tuple[str, str]:
    return ("[Content_Types].xml", f'<Types><Override ContentType="{content_type}"/></Types>')


WORD_MAIN = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"


@pytest.mark.parametrize(
    "entries",
    [
        [types(WORD_MAIN), ("word/document.xml", "<d/>"), ("word/vbaProject.bin", b"\0")],
        [("vbaproject.BIN", b"\0"), ("word/document.xml", "<d/>")],
        [
            types("application/vnd.ms-word.document.MacroEnabled.main+xml"),
            ("word/document.xml", "<d/>"),
        ],
    ],
)
def test_macro_packages_refused(tmp_path, entries):
    path = tmp_path / "letter.docx"
    path.write_bytes(package(entries))
    with pytest.raises(ValueError) as caught:
        detect_format(path)
    assert str(caught.value) == f"Macro-enabled Office files are not supported: {path}"
    with pytest.raises(ValueError) as caught:
        detect_format_from_bytes(path.read_bytes())
    assert str(caught.value) == MACRO and type(caught.value) is ValueError


@pytest.mark.parametrize(
    ("entries", "expected"),
    [
        ([("Word/Document.XML", "<d/>")], F.DOCX),
        ([("word/document.xml", "<d/>"), ("xl/workbook.xml", "<w/>")], F.DOCX),
        ([("xl/workbook.xml", "<w/>"), ("ppt/presentation.xml", "<p/>")], F.PPTX),
        (
            [types("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")],
            F.XLSX,
        ),
        ([types(WORD_MAIN)], F.DOCX),
        ([("Stories/Story_1.xml", "<s/>")], F.IDML),
    ],
)
def test_office_kind_of_a_buffer(entries, expected):
    assert detect_format_from_bytes(package(entries)) is expected


@pytest.mark.parametrize(
    "entries",
    [
        [("stories/Story_1.xml", "<s/>")],
        [types("text/plain")],
        # An oversized content-types part answers "no office package" before the macro test.
        [
            ("[Content_Types].xml", b" " * (fd._ZIP_PROBE_MAX_CONTENT_TYPES_BYTES + 1)),
            ("vbaProject.bin", b"\0"),
        ],
    ],
)
def test_archives_that_are_no_known_package(entries):
    with pytest.raises(ValueError, match="^Could not detect input format for ZIP byte input$"):
        detect_format_from_bytes(package(entries))


def test_office_suffix_trusts_the_suffix(tmp_path):
    plain = tmp_path / "notes.docx"
    plain.write_text("no archive at all")
    assert detect_format(plain) is F.DOCX
    bare = tmp_path / "book.xlsx"
    bare.write_bytes(package([("xl/workbook.xml", "<w/>")]))
    assert detect_format(bare) is F.XLSX


def test_content_types_size_limit(tmp_path):
    limit = fd._ZIP_PROBE_MAX_CONTENT_TYPES_BYTES
    path = tmp_path / "deck.pptx"
    path.write_bytes(package([("[Content_Types].xml", b" " * limit)]))
    assert detect_format(path) is F.PPTX
    path.write_bytes(package([("[Content_Types].xml", b" " * (limit + 1))]))
    with pytest.raises(ValueError) as caught:
        detect_format(path)
    assert str(caught.value) == "Office [Content_Types].xml exceeds the format-detection size limit"


def _declare_size(archive: bytes, name: bytes, size: int) -> bytes:
    """The archive with the central directory's uncompressed size of `name` set to `size`."""
    data = bytearray(archive)
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if bytes(data[at + 46 : at + 46 + name_length]) == name:
            struct.pack_into("<I", data, at + 24, size)
        at = data.find(b"PK\x01\x02", at + 4)
    return bytes(data)


def test_absurd_declared_size_refused_without_decompressing(tmp_path):
    archive = package([("[Content_Types].xml", "<Types/>"), ("xl/workbook.xml", "<w/>")])
    path = tmp_path / "book.xlsx"
    path.write_bytes(_declare_size(archive, b"[Content_Types].xml", 0xFFFFFFF0))
    with pytest.raises(ValueError, match="exceeds the format-detection size limit"):
        detect_format(path)


def test_duplicate_content_types(tmp_path):
    path = tmp_path / "deck.pptx"
    path.write_bytes(package([types("a"), ("[CONTENT_TYPES].XML", "<Types/>")]))
    with pytest.raises(ValueError) as caught:
        detect_format(path)
    assert str(caught.value) == "Office ZIP contains duplicate [Content_Types].xml entries"


@pytest.fixture(scope="module")
def crowded():
    """Archives of exactly the member limit and of one member more (empty stored members)."""
    limit = fd._ZIP_PROBE_MAX_ENTRIES

    def build(count):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as zf:
            zf.writestr("xl/workbook.xml", "<w/>")
            for index in range(count - 1):
                zf.writestr(f"m/{index}", b"")
        return out.getvalue()

    return build(limit), build(limit + 1)


def test_member_limit(tmp_path, crowded):
    at_limit, over = crowded
    path = tmp_path / "book.xlsx"
    path.write_bytes(at_limit)
    assert detect_format(path) is F.XLSX
    assert detect_format_from_bytes(at_limit) is F.XLSX
    path.write_bytes(over)
    with pytest.raises(ValueError) as caught:
        detect_format(path)
    assert str(caught.value) == "Office ZIP exceeds the 100000-entry format-detection limit"
    with pytest.raises(ValueError) as caught:
        detect_format_from_bytes(over)
    assert str(caught.value) == "ZIP byte input exceeds the 100000-entry format-detection limit"
    assert type(caught.value) is ValueError
