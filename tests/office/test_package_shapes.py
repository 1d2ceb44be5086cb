"""Package shapes ordinary tools make and hostile uploads try, for every ZIP-based reader and
writer: overlapping entries, link and device entries, set-id modes, drive names, directory
records, and the entry records (extra fields included) an export carries over."""

from __future__ import annotations

import io
import os
import shutil
import stat
import struct
import subprocess
import zipfile

import docx
import pytest
from office_packages import (
    DOCX_TYPES,
    PPTX_TYPES,
    docx_package,
    package,
    with_overlapping_records,
    word_body,
)

from pavix.office import OfficePackageError, export_docx, import_docx, import_pptx
from pavix.parsers.idml import IdmlExtractor
from pavix.parsers.xlsx.extraction import XlsxExtractor

BODY = word_body("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")
# Highly compressible but under every per-entry ratio limit: the shape of the bomb.
BIG = word_body("".join(f"<w:p><w:r><w:t>{i}</w:t></w:r></w:p>" for i in range(4000)))
HEADER = "word/header1000.xml"


def _docx(tmp_path, data: bytes):
    path = tmp_path / "in.docx"
    path.write_bytes(data)
    return import_docx(path, "en", progress=False)


def _docx_export(tmp_path, data: bytes):
    good = tmp_path / "good.docx"
    good.write_bytes(docx_package(BODY))
    document = import_docx(good, "en", "de", progress=False)
    return export_docx(document, tmp_path / "out.docx", source_docx=data)


def _pptx(tmp_path, data: bytes):
    return import_pptx(data, progress=False)


def _xlsx(tmp_path, data: bytes):
    path = tmp_path / "in.xlsx"
    path.write_bytes(data)
    return list(XlsxExtractor(str(path)).extract())


def _idml(tmp_path, data: bytes):
    path = tmp_path / "in.idml"
    path.write_bytes(data)
    return list(IdmlExtractor(str(path))._extract())


_SHAPES = {
    "docx-import": (_docx, {"[Content_Types].xml": DOCX_TYPES, "word/document.xml": BODY}),
    "docx-export": (_docx_export, {"[Content_Types].xml": DOCX_TYPES, "word/document.xml": BODY}),
    "pptx-import": (
        _pptx,
        {"[Content_Types].xml": PPTX_TYPES, "ppt/presentation.xml": "<p/>"},
    ),
    "xlsx-read": (_xlsx, {"xl/workbook.xml": "<workbook/>"}),
    "idml-read": (_idml, {"designmap.xml": "<Document/>"}),
}
_LABEL = {"docx": "Office", "pptx": "Office", "xlsx": "XLSX", "idml": "IDML"}


@pytest.mark.parametrize("shape", sorted(_SHAPES))
def test_records_that_share_one_local_header_are_refused(tmp_path, shape):
    read, parts = _SHAPES[shape]
    data = package({**parts, HEADER: BIG})
    read(tmp_path, data)  # one record per header: read
    (tmp_path / "out.docx").unlink(missing_ok=True)
    hostile = with_overlapping_records(data, HEADER, 40)
    path = tmp_path / "hostile.zip"
    path.write_bytes(hostile)
    unzip = subprocess.run(["unzip", "-t", str(path)], capture_output=True, text=True)
    assert "overlapped components" in unzip.stdout + unzip.stderr
    error = OfficePackageError if _LABEL[shape[:4]] == "Office" else ValueError
    with pytest.raises(error) as caught:
        read(tmp_path, hostile)
    assert str(caught.value) == (
        f"{_LABEL[shape[:4]]} package has overlapping ZIP entries: {HEADER}"
    )
    assert not (tmp_path / "out.docx").exists()


@pytest.mark.parametrize("shape", sorted(_SHAPES))
def test_a_name_holding_a_nul_byte_is_refused(tmp_path, shape):
    # zipfile cuts a name at NUL, so the byte is put into the stored names afterwards, in the
    # local header and in the directory record alike.
    read, parts = _SHAPES[shape]
    data = package({**parts, "extra/evilXname.xml": "<x/>"})
    hostile = data.replace(b"evilXname", b"evil\x00name")
    with zipfile.ZipFile(io.BytesIO(hostile)) as archive:
        assert "extra/evil" in archive.namelist()  # what a reader that cuts the name sees
    error = OfficePackageError if _LABEL[shape[:4]] == "Office" else ValueError
    with pytest.raises(error) as caught:
        read(tmp_path, hostile)
    assert "extra/evil\\x00name" in str(caught.value)
    assert not (tmp_path / "out.docx").exists()


def _central_field(data: bytes, name: str, offset: int, layout: str, value: int) -> bytes:
    patched = bytearray(data)
    at = patched.find(b"PK\x01\x02")
    while at >= 0:
        length = struct.unpack_from("<H", patched, at + 28)[0]
        if patched[at + 46 : at + 46 + length] == name.encode():
            struct.pack_into(layout, patched, at + offset, value)
        at = patched.find(b"PK\x01\x02", at + 4)
    return bytes(patched)


def test_data_that_runs_into_the_central_directory_is_refused(tmp_path):
    data = package({"[Content_Types].xml": DOCX_TYPES, "word/document.xml": BODY}, compression=0)
    # One more compressed byte than the stored member holds: its data would end inside the
    # central directory.
    size = len(BODY.encode())
    longer = _central_field(data, "word/document.xml", 20, "<I", size + 1)
    with pytest.raises(OfficePackageError) as caught:
        _docx(tmp_path, _central_field(longer, "word/document.xml", 24, "<I", size + 1))
    assert str(caught.value) == "Office package has overlapping ZIP entries: word/document.xml"


_RATIO_MESSAGE = {
    "Office": "Suspicious compression ratio in Office ZIP entry: ",
    "XLSX": "suspicious compression ratio in XLSX ZIP entry: ",
    "IDML": "suspicious compression ratio in IDML ZIP entry: ",
}


@pytest.mark.parametrize("shape", sorted(_SHAPES))
def test_an_entry_declaring_data_in_no_compressed_bytes_is_refused(tmp_path, shape):
    # No ratio can be computed for it, so the ratio rule must not pass it by: its declared
    # size would otherwise escape the one bound a small file puts on what it inflates to.
    read, parts = _SHAPES[shape]
    data = _central_field(package({**parts, HEADER: BODY}), HEADER, 20, "<I", 0)
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        record = archive.getinfo(HEADER)
        assert (record.compress_size, record.file_size) == (0, len(BODY.encode()))
    label = _LABEL[shape[:4]]
    with pytest.raises(OfficePackageError if label == "Office" else ValueError) as caught:
        read(tmp_path, data)
    assert str(caught.value) == _RATIO_MESSAGE[label] + HEADER
    assert not (tmp_path / "out.docx").exists()


def _with_mode(name: str, mode: int, content: bytes = b"x") -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("[Content_Types].xml", DOCX_TYPES)
        archive.writestr("word/document.xml", BODY)
        entry = zipfile.ZipInfo(name)
        entry.create_system = 3
        entry.external_attr = mode << 16
        archive.writestr(entry, content)
    return buffer.getvalue()


@pytest.mark.parametrize("read", [_docx, _docx_export], ids=["import", "export"])
@pytest.mark.parametrize(
    ("data", "message"),
    [
        (
            _with_mode("docProps/link.xml", stat.S_IFLNK | 0o777, b"/etc/passwd"),
            "Unsupported Office ZIP entry type: docProps/link.xml",
        ),
        (
            _with_mode("docProps/device.xml", stat.S_IFCHR | 0o666),
            "Unsupported Office ZIP entry type: docProps/device.xml",
        ),
        (
            _with_mode("docProps/fifo.xml", stat.S_IFIFO | 0o666),
            "Unsupported Office ZIP entry type: docProps/fifo.xml",
        ),
        (_with_mode("C:/evil.xml", 0o100644), "Unsafe Office ZIP entry name: 'C:/evil.xml'"),
        (
            docx_package(BODY, **{"word/": "x"}),
            "Office directory entry contains data: word/",
        ),
    ],
    ids=["link", "device", "fifo", "drive-name", "directory-with-data"],
)
def test_entries_unpacking_would_make_something_else_are_refused(tmp_path, read, data, message):
    with pytest.raises(OfficePackageError) as caught:
        read(tmp_path, data)
    assert str(caught.value) == message
    assert not (tmp_path / "out.docx").exists()


def test_written_entries_carry_no_set_id_bits(tmp_path):
    data = _with_mode("docProps/custom.bin", stat.S_IFREG | stat.S_ISUID | stat.S_ISGID | 0o4755)
    data = _central_field(data, "docProps/custom.bin", 38, "<I", (stat.S_IFREG | 0o7755) << 16)
    _docx_export(tmp_path, data)
    with zipfile.ZipFile(tmp_path / "out.docx") as written:
        mode = written.getinfo("docProps/custom.bin").external_attr >> 16
    assert mode == stat.S_IFREG | 0o755
    target = tmp_path / "unpacked"
    subprocess.run(["unzip", "-q", str(tmp_path / "out.docx"), "-d", str(target)], check=True)
    assert os.stat(target / "docProps" / "custom.bin").st_mode & 0o7000 == 0


@pytest.fixture
def zipped_with_directories(tmp_path):
    """A document unpacked and packed again with Info-ZIP `zip -r`: directory records, and
    extended-timestamp and Unix extra fields on every entry."""
    source = tmp_path / "made.docx"
    document = docx.Document()
    document.add_paragraph("First paragraph")
    document.add_paragraph("Second paragraph")
    document.save(source)
    unpacked = tmp_path / "unpacked"
    with zipfile.ZipFile(source) as archive:
        archive.extractall(unpacked)
    repacked = tmp_path / "repacked.docx"
    subprocess.run(["zip", "-q", "-r", str(repacked), "."], cwd=unpacked, check=True)
    return repacked


def test_an_empty_directory_record_deflated_by_zipfile_is_read():
    data = docx_package(BODY, **{"word/": ""})
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        record = archive.getinfo("word/")
    assert (record.file_size, record.compress_size) == (0, 2)  # an empty deflate stream
    assert list(import_docx(data, progress=False).data) == ["docx:body:p/0"]


def test_directory_records_are_read_and_written_back(zipped_with_directories, tmp_path):
    with zipfile.ZipFile(zipped_with_directories) as archive:
        assert "word/" in archive.namelist()
    document = import_docx(zipped_with_directories, "en", "de", progress=False)
    assert [unit.source for unit in document.data.values()] == [
        "First paragraph",
        "Second paragraph",
    ]
    for unit in document.data.values():
        unit.target = unit.source.upper()
    result = export_docx(document, tmp_path / "out.docx")
    assert result.units_written == 2
    assert [p.text for p in docx.Document(tmp_path / "out.docx").paragraphs] == [
        "FIRST PARAGRAPH",
        "SECOND PARAGRAPH",
    ]


_RECORD = ("filename", "date_time", "compress_type", "external_attr", "create_system", "comment")


def _libreoffice_docx(tmp_path):
    text = tmp_path / "lo.txt"
    text.write_text("Made by the office suite\n")
    subprocess.run(
        [
            "soffice",
            "--headless",
            f"-env:UserInstallation=file://{tmp_path}/profile",
            "--convert-to",
            "docx",
            "--outdir",
            str(tmp_path),
            str(text),
        ],
        check=True,
        capture_output=True,
        timeout=120,
    )
    return tmp_path / "lo.docx"


@pytest.mark.parametrize("maker", ["zip", "soffice"])
def test_entries_keep_their_extra_fields(zipped_with_directories, tmp_path, maker):
    if maker == "soffice" and shutil.which("soffice") is None:
        pytest.skip("LibreOffice is not installed")
    source = zipped_with_directories if maker == "zip" else _libreoffice_docx(tmp_path)
    document = import_docx(source, "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = "Ü " + unit.source
    export_docx(document, tmp_path / "out.docx")
    with zipfile.ZipFile(source) as before, zipfile.ZipFile(tmp_path / "out.docx") as after:
        old, new = before.infolist(), after.infolist()
        assert [[getattr(i, k) for k in _RECORD] for i in new] == [
            [getattr(i, k) for k in _RECORD] for i in old
        ]
        # Extra fields as stored, central (what infolist reads) and local.
        assert [i.extra for i in new] == [i.extra for i in old]
        raw_before, raw_after = before.fp, after.fp
        for a, b in zip(old, new, strict=True):
            assert _local_extra(raw_after, b) == _local_extra(raw_before, a), a.filename
        if maker == "zip":
            assert any(i.extra for i in old)  # the shape is what it claims
        for a, b in zip(old, new, strict=True):
            if a.filename != "word/document.xml":
                assert after.read(b) == before.read(a)


def _local_extra(handle, info) -> list[tuple[int, bytes]]:
    """The local header's extra fields as (id, data), sorted: the ZIP writer keeps every
    field but may write a field the local header shares with the central record first."""
    handle.seek(info.header_offset)
    header = handle.read(30)
    name_length, extra_length = struct.unpack_from("<HH", header, 26)
    handle.seek(info.header_offset + 30 + name_length)
    extra, fields = handle.read(extra_length), []
    while extra:
        field_id, length = struct.unpack_from("<HH", extra)
        fields.append((field_id, extra[4 : 4 + length]))
        extra = extra[4 + length :]
    return sorted(fields)


def test_xlsx_regeneration_keeps_the_extra_fields_of_what_it_copies(tmp_path):
    # The workbook regeneration writes through the same ZIP writer as the office rewriter.
    from openpyxl import Workbook, load_workbook

    import pavix

    book = Workbook()
    book.active.append(["source", "target"])
    book.active.append(["Hello", ""])
    book.save(tmp_path / "made.xlsx")
    unpacked = tmp_path / "unpacked"
    with zipfile.ZipFile(tmp_path / "made.xlsx") as made:
        made.extractall(unpacked)
        names = made.namelist()
    original = tmp_path / "book.xlsx"
    # Info-ZIP stores extended timestamps and Unix owners as extra fields on every entry.
    subprocess.run(["zip", "-X-", "-q", str(original), *names], cwd=unpacked, check=True)
    document = pavix.parse.xlsx(original, "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = "Hallo"
    output = tmp_path / "out.xlsx"
    pavix.parse.write.regen.xlsx(document, original, output, source_locale="en")
    assert load_workbook(output).active["B2"].value == "Hallo"
    with zipfile.ZipFile(original) as before, zipfile.ZipFile(output) as after:
        old, new = before.infolist(), after.infolist()
        assert any(i.extra for i in old)  # the shape is what it claims
        assert [i.filename for i in new] == [i.filename for i in old]
        for a, b in zip(old, new, strict=True):
            assert b.extra == a.extra, a.filename
            if "worksheets" not in a.filename:
                assert _local_extra(after.fp, b) == _local_extra(before.fp, a), a.filename
