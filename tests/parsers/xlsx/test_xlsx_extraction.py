"""The XLSX reader: the cells openpyxl sees, the tabular rules on top, and packages refused on
their ZIP directory before anything is decompressed."""

import datetime
import io
import struct
import warnings
import zipfile

import openpyxl
import pytest
import xlsxwriter

from pavix.importers import import_xlsx, stream_xlsx
from pavix.parsers.xlsx.extraction import XlsxExtractor
from pavix.tabular import build_import_options

ROWS = [
    ["id", "source", "de", "note"],
    ["k1", "Hello", "Hallo", None],
    [None, None, None, None],
    ["k3", 42, 2.5, True],
    ["k4", "  spaced  ", False, 1e20],
    ["k5", "multi\nline", -7, 0.1],
    [None, "only source"],
]


def openpyxl_book(path, rows=ROWS, second=(("other", "sheet"),)):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "First"
    for row in rows:
        sheet.append(list(row))
    other = book.create_sheet("Second")
    for row in second:
        other.append(list(row))
    book.save(path)


def xlsxwriter_book(path, rows=ROWS):
    book = xlsxwriter.Workbook(str(path))
    sheet = book.add_worksheet("First")
    inline = book.add_worksheet("Inline")
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is not None:
                sheet.write(r, c, value)
    sheet.write_formula(8, 0, "=1+1", None, 2)
    sheet.write_formula(8, 1, '="a"&"b"', None, "ab")
    inline.write(0, 0, "x")
    book.close()


def openpyxl_rows(path, sheet=None):
    """The oracle: openpyxl's cached values as texts, trailing empty cells dropped."""
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    worksheet = book[sheet] if sheet else book.worksheets[0]
    rows = []
    for row in worksheet.iter_rows(values_only=True):
        cells = ["" if value is None else str(value) for value in row]
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    book.close()
    while rows and not rows[-1]:
        rows.pop()
    return rows


def native_rows(path, **options):
    extractor = XlsxExtractor(str(path), options=build_import_options(**options))
    rows = []
    for row in extractor._rows():
        while row and row[-1] == "":
            row.pop()
        rows.append(row)
    return rows


@pytest.mark.parametrize("writer", [openpyxl_book, xlsxwriter_book])
def test_cells_as_openpyxl_sees_them(tmp_path, writer):
    path = tmp_path / "book.xlsx"
    writer(path)
    assert native_rows(path) == openpyxl_rows(path)


def test_inline_strings_and_rich_text(tmp_path):
    path = tmp_path / "inline.xlsx"
    openpyxl_book(path)
    # Rewrite the first sheet with inline strings, a rich run and phonetic text.
    sheet = (
        '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
        '2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>source</t></is></c>'
        '<c r="C1" t="inlineStr"><is><r><t>de</t></r></is></c></row>'
        '<row r="3"><c r="A3" t="inlineStr"><is><r><t xml:space="preserve">Hel</t></r><r><t>lo'
        '</t></r><rPh><t>PHON</t></rPh></is></c><c r="C3" t="inlineStr"><is><t> </t></is></c>'
        '<c r="D3" t="e"><v>#N/A</v></c></row></sheetData></worksheet>'
    )
    rewritten = tmp_path / "rewritten.xlsx"
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(rewritten, "w") as target:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = sheet.encode()
            target.writestr(item, data)
    assert native_rows(rewritten) == [["source", "", "de"], [], ["Hello", "", " ", "#N/A"]]


def test_sheet_choice(tmp_path):
    path = tmp_path / "book.xlsx"
    openpyxl_book(path)
    assert native_rows(path, sheet_name="Second") == [["other", "sheet"]]
    assert native_rows(path, sheet_index=1) == [["other", "sheet"]]
    assert native_rows(path, sheet_name="Second", sheet_index=7) == [["other", "sheet"]]
    for index in (2, -1):
        with pytest.raises(ValueError, match=f"^XLSX sheet index {index} does not resolve$"):
            native_rows(path, sheet_index=index)
    with pytest.raises(ValueError, match="Worksheet"):
        native_rows(path, sheet_name="Missing")


def test_units_and_metadata(tmp_path):
    path = tmp_path / "en-de.xlsx"
    openpyxl_book(path)
    extractor = XlsxExtractor(str(path))
    assert extractor.extensions == {"input_format": "xlsx"}
    assert (extractor.source_locale, extractor.target_locale) == ("en", "de")
    units = dict(extractor.extract(runtime_placeholders=False, inline_placeholders=False))
    assert list(units) == ["k1", "xlsx:1", "k3", "k4", "k5", "xlsx:5"]
    assert units["k1"].target == "Hallo"
    assert units["k3"].source == "42" and units["k3"].target == "2.5"
    assert units["k3"].extensions == {"note": "True"}
    assert units["xlsx:1"].source == ""
    assert extractor.target_locales == ("de",)


def test_import_and_stream(tmp_path):
    path = tmp_path / "book.xlsx"
    openpyxl_book(path)
    document = import_xlsx(str(path), "en", progress=False, sheet_name="First")
    assert document.target_locales == ("de",)
    assert document.data["k1"].target == "Hallo"
    streamed = stream_xlsx(str(path), "en", "de")
    assert next(streamed.items)[0] == "k1"


def test_empty_workbook_and_header_only(tmp_path):
    path = tmp_path / "empty.xlsx"
    openpyxl_book(path, rows=[], second=())
    extractor = XlsxExtractor(str(path), options=build_import_options(header_mode="present"))
    assert list(extractor.extract()) == [] and extractor.layout is None
    header = tmp_path / "header.xlsx"
    openpyxl_book(header, rows=[["en", "de", "fr"]])
    assert XlsxExtractor(str(header)).extract_targets() == {"de": {}, "fr": {}}


def test_dates_keep_their_stored_number(tmp_path):
    path = tmp_path / "dates.xlsx"
    openpyxl_book(path, rows=[["source"], [datetime.date(2024, 1, 2)]])
    # No number formats are read: a date cell is its serial number.
    assert native_rows(path) == [["source"], ["45293"]]


# ---- hostile packages ---------------------------------------------------------------------


def _zip(entries, compression=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(out, "w", compression) as zf:
            for name, content in entries:
                zf.writestr(name, content)
    return out.getvalue()


def _patch_central(
    archive: bytes, name: bytes, *, size=None, compressed=None, attributes=None, flags=None
) -> bytes:
    data = bytearray(archive)
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        length = struct.unpack_from("<H", data, at + 28)[0]
        if bytes(data[at + 46 : at + 46 + length]) == name:
            if flags is not None:
                struct.pack_into("<H", data, at + 8, flags)
            if compressed is not None:
                struct.pack_into("<I", data, at + 20, compressed)
            if size is not None:
                struct.pack_into("<I", data, at + 24, size)
            if attributes is not None:
                struct.pack_into("<I", data, at + 38, attributes)
        at = data.find(b"PK\x01\x02", at + 4)
    return bytes(data)


def _read(tmp_path, content):
    path = tmp_path / "hostile.xlsx"
    path.write_bytes(content)
    return list(XlsxExtractor(str(path)).extract())


BASIC = [("xl/workbook.xml", "<workbook/>")]


@pytest.mark.parametrize(
    ("name", "safe"),
    [
        ("xl/", True),
        ("a" * 4096, True),
        ("xl//sheet.xml", False),
        ("./a.xml", False),
        ("a/../b", False),
        ("/a", False),
        ("C:x", False),
        ("a\\b", False),
        ("a" * 4097, False),
    ],
)
def test_member_names(tmp_path, name, safe):
    content = _zip(BASIC + [(name, "")])
    if safe:
        assert _read(tmp_path, content) == []
    else:
        with pytest.raises(ValueError) as caught:
            _read(tmp_path, content)
        assert str(caught.value) == f"unsafe XLSX ZIP entry: {name!r}"


@pytest.mark.parametrize(
    ("content", "message"),
    [
        (_zip(BASIC + [("a.xml", "1"), ("a.xml", "2")]), "duplicate XLSX ZIP entry: a.xml"),
        (
            _patch_central(_zip(BASIC + [("x.bin", "1")]), b"x.bin", flags=1),
            "encrypted XLSX ZIP entries are not supported",
        ),
        (
            _patch_central(_zip(BASIC + [("link", "target")]), b"link", attributes=0o120777 << 16),
            "symbolic-link XLSX ZIP entry is not supported: link",
        ),
        (
            _patch_central(
                _zip(BASIC + [("big.bin", "1")], zipfile.ZIP_STORED),
                b"big.bin",
                size=0xFFFFFFF0,
                compressed=0xFFFFFF,
            ),
            "XLSX ZIP entry exceeds its size limit: big.bin",
        ),
        (
            _patch_central(
                _zip(BASIC + [("xl/worksheets/_rels/s.rels", "1")], zipfile.ZIP_STORED),
                b"xl/worksheets/_rels/s.rels",
                size=512 * 2**20 + 1,
                compressed=2**20,
            ),
            "XLSX worksheet exceeds its decompression limit: xl/worksheets/_rels/s.rels",
        ),
        (
            _patch_central(
                _zip(BASIC + [("xl/sharedStrings.xml", "1")], zipfile.ZIP_STORED),
                b"xl/sharedStrings.xml",
                size=512 * 2**20 + 1,
                compressed=2**20,
            ),
            "XLSX shared strings exceed their decompression limit",
        ),
        (
            _patch_central(
                _zip(BASIC + [("z.bin", "1")], zipfile.ZIP_STORED), b"z.bin", size=10, compressed=0
            ),
            "suspicious compression ratio in XLSX ZIP entry: z.bin",
        ),
        (
            _patch_central(
                _zip(BASIC + [("r.bin", "1")], zipfile.ZIP_STORED),
                b"r.bin",
                size=1001,
                compressed=1,
            ),
            "suspicious compression ratio in XLSX ZIP entry: r.bin",
        ),
    ],
)
def test_refused_packages(tmp_path, content, message):
    with pytest.raises(ValueError) as caught:
        _read(tmp_path, content)
    assert str(caught.value) == message


def test_ratio_and_case_boundaries(tmp_path):
    at_ratio = _patch_central(
        _zip(BASIC + [("r.bin", "1")], zipfile.ZIP_STORED), b"r.bin", size=1000, compressed=1
    )
    other_case = _patch_central(
        # As many stored bytes as the record declares compressed, so that the member's data
        # lies inside the file (a larger declared size would run into the central directory).
        _zip(BASIC + [("XL/sharedStrings.xml", "1" * 2**20)], zipfile.ZIP_STORED),
        b"XL/sharedStrings.xml",
        size=512 * 2**20 + 1,
        compressed=2**20,
    )
    for content in (at_ratio, other_case, _zip(BASIC + [("empty", "")])):
        # Past the preflight: a workbook without sheets then yields nothing.
        assert _read(tmp_path, content) == []


def test_damaged_directory_is_no_missing_file(tmp_path):
    # A ZIP64 size marker without its extra field: the archive is damaged, the file exists.
    content = _patch_central(
        _zip(BASIC + [("big.bin", "1")], zipfile.ZIP_STORED), b"big.bin", size=0xFFFFFFFF
    )
    with pytest.raises(ValueError, match="not a zip file"):
        _read(tmp_path, content)


def test_entry_count_limit(tmp_path):
    entries = BASIC + [(f"m/{index}", "") for index in range(100000)]
    with pytest.raises(ValueError, match="^XLSX package has more than 100000 ZIP entries$"):
        _read(tmp_path, _zip(entries, zipfile.ZIP_STORED))


def test_declared_size_smaller_than_the_worksheet(tmp_path):
    path = tmp_path / "book.xlsx"
    openpyxl_book(path)
    original = path.read_bytes()
    with zipfile.ZipFile(path) as book:
        declared = book.getinfo("xl/worksheets/sheet1.xml").file_size
    lying = _patch_central(original, b"xl/worksheets/sheet1.xml", size=declared // 2)
    with pytest.raises(ValueError, match="longer than its declared size"):
        _read(tmp_path, lying)


@pytest.mark.parametrize(
    ("rows", "message"),
    [
        ('<row r="1"><c r="XFE1" t="inlineStr"><is><t>x</t></is></c></row>', "16384-column limit"),
        (
            '<row r="1"><c r="A1" t="inlineStr"><is><t>' + "x" * 32768 + "</t></is></c></row>",
            "32767-character limit",
        ),
        ('<row r="1048577"><c t="inlineStr"><is><t>x</t></is></c></row>', "1048576-row limit"),
    ],
)
def test_row_and_cell_bounds(tmp_path, rows, message):
    path = tmp_path / "book.xlsx"
    openpyxl_book(path)
    sheet = (
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        f'<dimension ref="A1:XFD1048576"/><sheetData>{rows}</sheetData>'
        "</worksheet>"
    )
    bounded = tmp_path / "bounded.xlsx"
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(bounded, "w") as target:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = sheet.encode()
            target.writestr(item, data)
    with pytest.raises(ValueError, match=message):
        _read(tmp_path, bounded.read_bytes())


def test_dimension_does_not_pad_rows(tmp_path):
    path = tmp_path / "book.xlsx"
    openpyxl_book(path, rows=[["a"]])
    sheet = (
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<dimension ref="A1:XFD1048576"/><sheetData><row r="1"><c r="A1" t="inlineStr"><is>'
        "<t>a</t></is></c></row></sheetData></worksheet>"
    )
    padded = tmp_path / "padded.xlsx"
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(padded, "w") as target:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = sheet.encode()
            target.writestr(item, data)
    assert list(XlsxExtractor(str(padded))._rows()) == [["a"]]


def test_construction_and_async_read_nothing(tmp_path):
    path = tmp_path / "bad.xlsx"
    path.write_bytes(_zip(BASIC + [("a.xml", "1"), ("a.xml", "2")]))
    extractor = XlsxExtractor(str(path))
    extractor.extract_async()
    items = extractor.extract()
    with pytest.raises(ValueError, match="duplicate"):
        next(items)


def test_member_name_check_quotes_control_characters():
    from pavix.parsers.xlsx.extraction import _validate_member_name

    _validate_member_name("xl/worksheets/sheet1.xml")
    with pytest.raises(ValueError) as caught:
        _validate_member_name("a\x00b")
    assert str(caught.value) == "unsafe XLSX ZIP entry: 'a\\x00b'"


def test_numbers_print_as_python_prints_them(tmp_path):
    import random

    generator = random.Random(5)
    values = [
        0.1,
        1e-05,
        0.0001,
        1e16,
        1234567890123456.0,
        12345678901234567.0,
        1e20,
        -2.5e-300,
        100.0,
        3,
        -12,
        10**15,
        2.0**0.5,
        5e-324,
        1.7976931348623157e308,
    ]
    values += [generator.uniform(-1, 1) * 10 ** generator.randint(-30, 30) for _ in range(300)]
    path = tmp_path / "numbers.xlsx"
    openpyxl_book(path, rows=[[value] for value in values])
    assert native_rows(path) == openpyxl_rows(path)
    assert native_rows(path)[0] == ["0.1"]
