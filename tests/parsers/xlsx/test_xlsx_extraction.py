"""The XLSX reader: the cells openpyxl sees, the tabular rules on top, and packages refused on
their ZIP directory before anything is decompressed."""

import datetime
import io
import os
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
    """The oracle: openpyxl's cached values as texts, trailing empty cells dropped, and the
    rows holding no value left out (they are no rows of the sheet's units)."""
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    worksheet = book[sheet] if sheet else book.worksheets[0]
    rows = []
    for row in worksheet.iter_rows(values_only=True):
        cells = ["" if value is None else str(value) for value in row]
        while cells and cells[-1] == "":
            cells.pop()
        if cells:
            rows.append(cells)
    book.close()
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
    assert native_rows(rewritten) == [["source", "", "de"], ["Hello", "", " ", "#N/A"]]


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
    # The empty row is no unit; the rows after it keep their places (xlsx:5 is the sixth).
    assert list(units) == ["k1", "k3", "k4", "k5", "xlsx:5"]
    assert units["k1"].target == "Hallo"
    assert units["k3"].source == "42" and units["k3"].target == "2.5"
    assert units["k3"].extensions == {"note": "True"}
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


# (value, number format or None for openpyxl's own choice)
DATED_CELLS = [
    (datetime.date(2024, 1, 2), None),
    (datetime.datetime(2024, 1, 2, 13, 45, 30, 500000), None),
    (datetime.datetime(1900, 1, 1), None),
    (datetime.datetime(1900, 3, 1), None),
    (datetime.datetime(1899, 12, 30, 6), None),
    (datetime.time(12, 30), None),
    (datetime.time(23, 59, 59, 999600), None),
    (datetime.timedelta(days=1, hours=2), None),
    (datetime.timedelta(hours=-5, milliseconds=250), None),
    (45293.25, "yyyy-mm-dd;@"),
    (45293.25, "[$-409]d-mmm-yy"),
    (45293.25, '"day" 0.00'),
    (45293.25, "[Red]0.00"),
    (45293.25, "0.00_m"),
    (1.5, "[h]:mm:ss"),
    (1.5, "[mm]:ss"),
    (-1.0, "yyyy-mm-dd"),
    (3e6, "yyyy-mm-dd"),
    (45293, "General"),
]


@pytest.mark.parametrize("epoch", ["1900", "1904"])
def test_dates_come_back_as_openpyxl_gives_them(tmp_path, epoch):
    from openpyxl.utils.datetime import CALENDAR_MAC_1904

    path = tmp_path / "dates.xlsx"
    book = openpyxl.Workbook()
    if epoch == "1904":
        book.epoch = CALENDAR_MAC_1904
    sheet = book.active
    for row, (value, number_format) in enumerate(DATED_CELLS, start=1):
        sheet.cell(row, 1, value)
        if number_format:
            sheet.cell(row, 1).number_format = number_format
    book.save(path)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # openpyxl warns of the date out of its calendar
        expected = openpyxl_rows(path)
    ours = native_rows(path)
    # A date beyond the year 9999 is an error value to openpyxl; pavix keeps its number.
    out_of_calendar = next(i for i, (value, _) in enumerate(DATED_CELLS) if value == 3e6)
    assert expected[out_of_calendar] == ["#VALUE!"]
    assert ours[out_of_calendar] == ["3000000"]
    del expected[out_of_calendar], ours[out_of_calendar]
    assert ours == expected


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
    from pavix._formats.xlsx.reader import _validate_member_name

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


# ---- escapes, sparse sheets -----------------------------------------------------------------


def _with_sheet(tmp_path, sheet_data, shared=None):
    """An openpyxl workbook whose first sheet is replaced by `sheet_data` (and, when given,
    whose shared strings are `shared`)."""
    path = tmp_path / "book.xlsx"
    openpyxl_book(path, rows=[["a"]])
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    replaced = {
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{main}"><sheetData>{sheet_data}'
        "</sheetData></worksheet>"
    }
    if shared is not None:
        items = "".join(f"<si><t>{text}</t></si>" for text in shared)
        replaced["xl/sharedStrings.xml"] = f'<sst xmlns="{main}">{items}</sst>'
    rewritten = tmp_path / "rewritten.xlsx"
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(rewritten, "w") as target:
        names = [item.filename for item in source.infolist()]
        for item in source.infolist():
            target.writestr(item, replaced.get(item.filename, source.read(item.filename)))
        for name in set(replaced) - set(names):
            target.writestr(name, replaced[name])
    return rewritten


# (stored text, text read) by the format's escape rule
ESCAPED_TEXTS = [
    ("bell_x0007_here", "bell\x07here"),
    ("_x005F_x0041_ stays", "_x0041_ stays"),
    ("_x005f_x0041_", "_x0041_"),
    ("caf_x00E9_ _x00e9_", "café é"),
    ("_xD83D__xDE00_", "\U0001f600"),
    ("lone _xD83D_ high", "lone _xD83D_ high"),
    ("short _x41_ and _x00G1_ and _X0041_", "short _x41_ and _x00G1_ and _X0041_"),
    ("_x0041__x0042_", "AB"),
    ("trailing _x004", "trailing _x004"),
]


@pytest.mark.parametrize(("stored", "expected"), ESCAPED_TEXTS)
def test_escapes_are_decoded_in_every_kind_of_text_cell(tmp_path, stored, expected):
    sheet = (
        f'<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>{stored}</t>'
        f'</is></c><c r="C1" t="str"><f>A1</f><v>{stored}</v></c></row>'
    )
    path = _with_sheet(tmp_path, sheet, shared=[stored])
    assert native_rows(path, header_mode="absent") == [[expected] * 3]


@pytest.mark.parametrize("text", ["bell\x07here", "_x0041_ stays", "nul\x00in", "tab\t_x00ZZ_"])
def test_texts_written_by_the_xlsx_exporter_read_back_as_written(tmp_path, text):
    from pavix.data.structure import BaseStructure, Data
    from pavix.exporters import export_xlsx

    path = tmp_path / "out.xlsx"
    document = BaseStructure(source_locale="en", target_locale="de", data={"u": Data(text, text)})
    export_xlsx(document, path)
    units = dict(XlsxExtractor(str(path)).extract(inline_placeholders=False))
    assert (units["u"].source, units["u"].target) == (text, text)


def test_rows_without_a_value_are_no_units_and_the_rest_keep_their_places(tmp_path):
    # Row 1 is the header; row 2 is left out, row 4 holds only a styled empty cell and an
    # empty inline string, row 1048576 (the last the format has) holds nothing.
    sheet = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>source</t></is></c></row>'
        '<row r="3"><c r="A3" t="inlineStr"><is><t>third</t></is></c></row>'
        '<row r="4"><c r="A4" s="0"/><c r="B4" t="inlineStr"><is><t></t></is></c></row>'
        '<row r="7"><c r="XFD7" t="inlineStr"><is><t>far</t></is></c></row>'
        '<row r="1048576" ht="15" customHeight="1"/>'
    )
    path = _with_sheet(tmp_path, sheet)
    oracle = openpyxl.load_workbook(path).active.iter_rows(min_row=2, values_only=True)
    expected = [
        f"xlsx:{number - 2}"
        for number, row in enumerate(oracle, start=2)
        if any(value not in (None, "") for value in row)
    ]
    units = list(XlsxExtractor(str(path)).extract())
    assert [unit_id for unit_id, _ in units] == expected == ["xlsx:1", "xlsx:5"]
    assert [data.source for _, data in units] == ["third", ""]
    # Without a header the ids count from the sheet's first row.
    absent = XlsxExtractor(str(path), options=build_import_options(header_mode="absent"))
    assert [unit_id for unit_id, _ in absent.extract()] == ["xlsx:0", "xlsx:2", "xlsx:6"]


# The address sanitizer's quarantine and shadow memory grow with what a run allocates.
@pytest.mark.skipif(
    os.environ.get("PAVIX_SANITIZE") == "1", reason="peak memory is not comparable under ASan"
)
def test_rows_reaching_the_last_column_take_memory_by_their_cells(tmp_path):
    import subprocess
    import sys

    rows = 3000
    path = tmp_path / "wide.xlsx"
    book = xlsxwriter.Workbook(str(path), {"constant_memory": True})
    sheet = book.add_worksheet()
    for row in range(rows):
        sheet.write(row, 0, f"s{row}")
        sheet.write(row, 16383, "x")
    book.close()
    script = (
        "import sys\n"
        "from pavix.parsers.xlsx.extraction import XlsxExtractor\n"
        "from pavix.tabular import build_import_options\n"
        "def peak_kib():\n"
        "    for line in open('/proc/self/status'):\n"
        "        if line.startswith('VmHWM:'):\n"
        "            return int(line.split()[1])\n"
        "options = build_import_options(header_mode='absent')\n"
        "units = XlsxExtractor(sys.argv[1], options=options).extract()\n"
        "next(units)\n"
        "before = peak_kib()\n"
        "print(1 + sum(1 for _ in units), peak_kib() - before)\n"
    )
    done = subprocess.run(
        [sys.executable, "-c", script, str(path)], capture_output=True, text=True, check=True
    )
    count, growth_kib = map(int, done.stdout.split())
    assert count == rows
    # Rows padded to 16384 cells each would take half a MiB apiece.
    assert growth_kib < 32 * 1024
