"""XLSX regeneration: the target cells of one worksheet get the translations, every other
member of the package keeps its bytes. openpyxl, zipfile and lxml are the oracles."""

import asyncio
import datetime
import shutil
import subprocess
import threading
import zipfile

import openpyxl
import pytest
import xlsxwriter
from lxml import etree
from openpyxl.styles import Font, PatternFill

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.io.atomic import AsyncExportCancelled
from pavix.tabular import build_import_options

SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS = {"s": SHEET_NS}


def _read(path, **options):
    return pavix.parse.xlsx(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False, **options
    )


def _values(path, sheet):
    book = openpyxl.load_workbook(path)
    return [[cell.value for cell in row] for row in book[sheet].iter_rows()]


def _members(path):
    with zipfile.ZipFile(path) as archive:
        return [
            (info.filename, info.compress_type, info.date_time, info.external_attr, info.comment)
            for info in archive.infolist()
        ], {info.filename: archive.read(info) for info in archive.infolist()}


def _openpyxl_book(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Strings"
    sheet.append(["key", "en", "de", "note"])
    sheet.append(["greet", "Hello", "", "n1"])
    sheet.append(["bye", "Goodbye", "Tschüss", "n2"])
    sheet.append(["sum", "Total", None, None])
    sheet["D4"] = "=LEN(B4)"
    sheet["B2"].font = Font(bold=True)
    sheet["C3"].fill = PatternFill("solid", fgColor="FFFF00")
    sheet.merge_cells("D5:E5")
    sheet["A5"], sheet["B5"] = "merged", "Merged row"
    other = book.create_sheet("Other")
    other.append(["untouched", 3.5, "=B1*2"])
    book.save(path)
    with zipfile.ZipFile(path, "a") as archive:
        archive.comment = b"kept as it is"


def _xlsxwriter_book(path):
    book = xlsxwriter.Workbook(str(path))
    bold = book.add_format({"bold": True})
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, ["key", "en", "de"])
    sheet.write_row(1, 0, ["greet", "Hello", ""])
    sheet.write(2, 0, "bye")
    sheet.write(2, 1, "Goodbye", bold)
    sheet.write(2, 2, "Tschüss", bold)
    sheet.write_formula(3, 3, "=1+1", None, 2)
    sheet.merge_range(4, 3, 4, 4, "merged")
    book.add_worksheet("Other").write(0, 0, "other sheet")
    book.close()
    with zipfile.ZipFile(path, "a") as archive:
        archive.comment = b"xlsxwriter book"


@pytest.mark.parametrize("make", [_openpyxl_book, _xlsxwriter_book])
def test_round_trip_keeps_every_other_member(make, tmp_path):
    original = tmp_path / "in.xlsx"
    make(original)
    document = _read(original, id_column="key", target_column="de")
    for unit in document.data.values():
        unit.target = f"«{unit.source}»"
    output = tmp_path / "out.xlsx"

    regen.xlsx(document, original, output, id_column="key", target_column="de")

    before, after = _values(original, "Strings"), _values(output, "Strings")
    assert [row[2] for row in after[1:3]] == ["«Hello»", "«Goodbye»"]
    for old, new in zip(before, after, strict=True):
        assert [cell for index, cell in enumerate(new) if index != 2] == [
            cell for index, cell in enumerate(old) if index != 2
        ]
    old_book, new_book = openpyxl.load_workbook(original), openpyxl.load_workbook(output)
    for row in old_book["Strings"].iter_rows():
        for cell in row:
            twin = new_book["Strings"][cell.coordinate]
            assert (twin.font.b, twin.fill.fgColor.rgb) == (cell.font.b, cell.fill.fgColor.rgb)
    assert new_book["Strings"].merged_cells.ranges == old_book["Strings"].merged_cells.ranges
    assert _values(output, "Other") == _values(original, "Other")

    old_infos, old_bytes = _members(original)
    new_infos, new_bytes = _members(output)
    assert new_infos == old_infos
    worksheet = "xl/worksheets/sheet1.xml"
    assert {name: data for name, data in new_bytes.items() if name != worksheet} == {
        name: data for name, data in old_bytes.items() if name != worksheet
    }
    with zipfile.ZipFile(output) as archive:
        assert archive.comment == zipfile.ZipFile(original).comment != b""
    assert subprocess.run(["unzip", "-tq", str(output)], capture_output=True).returncode == 0
    again = _read(output, id_column="key", target_column="de")
    assert {key: unit.target for key, unit in again.data.items()} == {
        key: unit.target for key, unit in document.data.items()
    }


def test_formula_cell_keeps_its_formula_and_is_reported(tmp_path):
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    book.active.append(["en", "de"])
    book.active.append(["Hello", "=UPPER(A2)"])
    book.active.append(["Bye", "old"])
    book.save(original)
    document = BaseStructure(
        "en",
        "de",
        {"xlsx:0": Data("Hello", target="Hallo"), "xlsx:1": Data("Bye", target="Tschüss")},
    )

    with pytest.warns(UserWarning, match="XLSX cell B2 holds a formula"):
        regen.xlsx(document, original, tmp_path / "out.xlsx")

    assert _values(tmp_path / "out.xlsx", "Sheet") == [
        ["en", "de"],
        ["Hello", "=UPPER(A2)"],
        ["Bye", "Tschüss"],
    ]


def _sheet_package(path, rows_xml, shared=None):
    """A minimal workbook whose one worksheet holds `rows_xml` inside sheetData."""
    workbook = (
        f'<workbook xmlns="{SHEET_NS}" xmlns:r="http://schemas.openxmlformats.org/'
        'officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
        "</sheets></workbook>"
    )
    rels = (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/>'
        "</Relationships>"
    )
    sheet = f'<worksheet xmlns="{SHEET_NS}"><sheetData>{rows_xml}</sheetData></worksheet>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("xl/workbook.xml", workbook)
        archive.writestr("xl/_rels/workbook.xml.rels", rels)
        archive.writestr("xl/worksheets/sheet1.xml", sheet)
        if shared is not None:
            items = "".join(f"<si><t>{text}</t></si>" for text in shared)
            archive.writestr("xl/sharedStrings.xml", f'<sst xmlns="{SHEET_NS}">{items}</sst>')


def _rows(path):
    with zipfile.ZipFile(path) as archive:
        root = etree.fromstring(archive.read("xl/worksheets/sheet1.xml"))
    return root.findall("s:sheetData/s:row", NS)


def _cell(text, ref=None, **attributes):
    attrs = "".join(f' {name}="{value}"' for name, value in attributes.items())
    ref_attr = f' r="{ref}"' if ref else ""
    return f"<c{ref_attr}{attrs}><v>{text}</v></c>"


def _document(*targets, locale="de"):
    units = {
        f"xlsx:{index}": Data(f"s{index}", target=target) for index, target in enumerate(targets)
    }
    return BaseStructure("en", locale, units)


INLINE = '<c r="{}" t="inlineStr"><is><t>{}</t></is></c>'
HEADER = (
    '<row r="1">'
    + "".join(INLINE.format(*cell) for cell in (("A1", "en"), ("B1", "x"), ("C1", "de")))
    + "</row>"
)


@pytest.mark.parametrize(
    ("row", "target", "expected_cells"),
    [
        # a new cell lands between its neighbours, in column order
        (
            '<row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="D2"><v>4</v></c></row>',
            "neu",
            [("A2", "inlineStr"), ("C2", "inlineStr"), ("D2", None)],
        ),
        # a row without a number gives the new cell the row's place in the sheet
        (
            '<row><c t="inlineStr"><is><t>a</t></is></c></row>',
            "neu",
            [(None, "inlineStr"), ("C2", "inlineStr")],
        ),
        # a shared-string cell keeps its reference and style
        (
            '<row r="2">'
            + INLINE.format("A2", "a")
            + '<c r="C2" s="3" t="s" cm="1"><v>0</v></c></row>',
            "neu",
            [("A2", "inlineStr"), ("C2", "inlineStr")],
        ),
        # the empty text is a translation too
        (
            '<row r="2"><c r="A2" t="inlineStr"><is><t>a</t></is></c><c r="C2"><v>7</v></c></row>',
            "",
            [("A2", "inlineStr"), ("C2", "inlineStr")],
        ),
    ],
)
def test_target_cells(tmp_path, row, target, expected_cells):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + row, shared=["old"])
    regen.xlsx(_document(target), original, tmp_path / "out.xlsx", target_column="de")
    header, data = _rows(tmp_path / "out.xlsx")
    assert etree.tostring(header) == etree.tostring(_rows(original)[0])
    cells = data.findall("s:c", NS)
    assert [(cell.get("r"), cell.get("t")) for cell in cells] == expected_cells
    new = next(cell for cell in cells if (cell.get("r") or "").startswith("C"))
    assert new.findtext("s:is/s:t", namespaces=NS) == target
    assert new.find("s:v", NS) is None
    assert list(new.attrib) == [name for name in ("r", "s", "t") if name in new.attrib]
    if 's="3"' in row:
        assert new.get("s") == "3"
        with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
            assert b"<t>old</t>" in archive.read("xl/sharedStrings.xml")


@pytest.mark.parametrize(
    ("text", "preserve"),
    [
        (" lead", True),
        ("trail\n", True),
        ("\u00a0nbsp", True),
        ("in side", False),
        ("", False),
        ('a&b<c>\r"d"', False),
    ],
)
def test_space_preserve(tmp_path, text, preserve):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>')
    regen.xlsx(_document(text), original, tmp_path / "out.xlsx", target_column="de")
    t = _rows(tmp_path / "out.xlsx")[1].find("s:c/s:is/s:t", NS)
    assert (t.text or "") == text
    assert (t.get("{http://www.w3.org/XML/1998/namespace}space") == "preserve") is preserve


@pytest.mark.parametrize(
    ("options", "ids"),
    [
        ({}, {"2": "xlsx:0", "3": "xlsx:1"}),
        ({"include_header_as_data": True}, {"1": "xlsx:0", "2": "xlsx:1", "3": "xlsx:2"}),
        (
            {"header_mode": "absent", "target_column": "C"},
            {"1": "xlsx:0", "2": "xlsx:1", "3": "xlsx:2"},
        ),
    ],
)
def test_rows_are_keyed_as_the_import_keys_them(tmp_path, options, ids):
    original = tmp_path / "in.xlsx"
    rows = HEADER + "".join(
        f'<row r="{n}"><c r="A{n}" t="inlineStr"><is><t>s{n}</t></is></c></row>' for n in (2, 3)
    )
    _sheet_package(original, rows)
    document = _document(*(f"t{index}" for index in range(len(ids))))
    options.setdefault("target_column", "de")
    regen.xlsx(document, original, tmp_path / "out.xlsx", **options)
    written = {
        row.get("r"): row.findtext("s:c[@r='C" + row.get("r") + "']/s:is/s:t", namespaces=NS)
        for row in _rows(tmp_path / "out.xlsx")
    }
    expected = {"1": "de" if "header_mode" not in options else None, "2": None, "3": None}
    expected.update({number: "t" + unit_id.split(":")[1] for number, unit_id in ids.items()})
    assert written == expected


def test_nested_row_is_copied_and_not_counted(tmp_path):
    original = tmp_path / "in.xlsx"
    sheet_rows = HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>'
    _sheet_package(original, sheet_rows)
    with zipfile.ZipFile(original) as archive:
        members = {info.filename: archive.read(info) for info in archive.infolist()}
    members["xl/worksheets/sheet1.xml"] = members["xl/worksheets/sheet1.xml"].replace(
        b"</sheetData>", b'</sheetData><extLst><ext><row r="9"><c r="C9"/></row></ext></extLst>'
    )
    with zipfile.ZipFile(original, "w") as archive:
        for name, data in members.items():
            archive.writestr(name, data)
    # The nested row takes no unit: a second translation has no place.
    with pytest.raises(ValueError, match="no place for the translation of unit 'xlsx:1'"):
        regen.xlsx(_document("a", "b"), original, tmp_path / "out.xlsx", target_column="de")
    regen.xlsx(_document("a"), original, tmp_path / "out.xlsx", target_column="de")
    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        root = etree.fromstring(archive.read("xl/worksheets/sheet1.xml"))
    assert root.findtext("s:sheetData/s:row[2]/s:c[@r='C2']/s:is/s:t", namespaces=NS) == "a"
    assert etree.tostring(root.find("s:extLst", NS)).endswith(
        b'<row r="9"><c r="C9"/></row></ext></extLst>'
    )


def test_unit_without_translation_leaves_the_row(tmp_path):
    original = tmp_path / "in.xlsx"
    _sheet_package(
        original, HEADER + '<row r="2"><c r="A2"><v>1</v></c><c r="C2"><v>5</v></c></row>'
    )
    document = _document(None)
    regen.xlsx(document, original, tmp_path / "out.xlsx", target_column="de")
    assert etree.tostring(_rows(tmp_path / "out.xlsx")[1]) == etree.tostring(_rows(original)[1])


@pytest.mark.parametrize(
    ("options", "message"),
    [
        ({"sheet_name": "s"}, "XLSX sheet 's' does not resolve"),
        ({"sheet_index": -1}, "XLSX sheet index -1 does not resolve"),
        ({"sheet_index": 1}, "XLSX sheet index 1 does not resolve"),
    ],
)
def test_sheet_choice_errors_leave_no_output(tmp_path, options, message):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER)
    output = tmp_path / "out.xlsx"
    with pytest.raises(ValueError, match=f"^{message}$"):
        regen.xlsx(_document("x"), original, output, target_column="de", **options)
    assert list(tmp_path.iterdir()) == [original]


def test_sheet_name_wins_over_index(tmp_path):
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    book.active.title = "First"
    book.active.append(["en", "de"])
    book.active.append(["one", ""])
    second = book.create_sheet("Second")
    second.append(["en", "de"])
    second.append(["two", ""])
    book.save(original)
    regen.xlsx(
        _document("zwei"), original, tmp_path / "out.xlsx", sheet_name="Second", sheet_index=0
    )
    assert _values(tmp_path / "out.xlsx", "Second")[1] == ["two", "zwei"]
    assert _values(tmp_path / "out.xlsx", "First")[1] == ["one", None]


@pytest.mark.parametrize(("length", "fails"), [(32767, False), (32768, True)])
def test_replacement_length_limit(tmp_path, length, fails):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>')
    text = "\U0001f600" * length  # code points count, not UTF-16 units
    if fails:
        with pytest.raises(
            ValueError, match="^XLSX replacement exceeds Excel's 32767-character limit$"
        ):
            regen.xlsx(_document(text), original, tmp_path / "out.xlsx", target_column="de")
    else:
        regen.xlsx(_document(text), original, tmp_path / "out.xlsx", target_column="de")
        assert (
            _rows(tmp_path / "out.xlsx")[1].findtext("s:c[@r='C2']/s:is/s:t", namespaces=NS) == text
        )


def test_target_column_limit(tmp_path):
    original = tmp_path / "in.xlsx"
    last = '<c r="XFD1" t="inlineStr"><is><t>de</t></is></c>'
    _sheet_package(original, f'<row r="1">{last}</row><row r="2"><c r="A2"><v>1</v></c></row>')
    regen.xlsx(_document("x"), original, tmp_path / "out.xlsx", target_column="de")
    assert _rows(tmp_path / "out.xlsx")[1].findtext("s:c[@r='XFD2']/s:is/s:t", namespaces=NS) == "x"

    # The layout never yields a column past XFD; the rewrite refuses one all the same.
    from pavix._formats.xlsx.regen import _native, _RowPlan

    package = _native.XlsxRegeneration(str(original), "", 0, None)
    with (
        open(tmp_path / "past.xlsx", "w+b") as output,
        pytest.raises(
            ValueError, match="^XLSX target column exceeds the 16384-column worksheet limit$"
        ),
    ):
        package.write(output.fileno(), _RowPlan(True, -1, (16384,)), lambda unit_id: ["x"])


def test_control_character_is_refused(tmp_path):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>')
    with pytest.raises(ValueError, match="XML compatible"):
        regen.xlsx(_document("a\x00b"), original, tmp_path / "out.xlsx", target_column="de")
    assert not (tmp_path / "out.xlsx").exists()


def test_sheet_without_rows_is_copied(tmp_path):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, "")
    regen.xlsx(_document(None), original, tmp_path / "out.xlsx")
    assert _members(tmp_path / "out.xlsx")[1] == _members(original)[1]
    # A translation has no row to go to.
    with pytest.raises(ValueError, match="no place for the translation of unit 'xlsx:0'"):
        regen.xlsx(_document("x"), original, tmp_path / "new.xlsx")
    assert not (tmp_path / "new.xlsx").exists()


def test_streaming_document_out_of_order_keeps_later_rows(tmp_path):
    original = tmp_path / "in.xlsx"
    rows = HEADER + "".join(f'<row r="{n}"><c r="A{n}"><v>{n}</v></c></row>' for n in (2, 3, 4))
    _sheet_package(original, rows)
    items = [("xlsx:1", Data("b", target="B")), ("xlsx:2", Data("c", target="C"))]
    closed = []

    def stream():
        try:
            yield from items
        finally:
            closed.append(True)

    document = StreamingStructure("en", "de", stream())
    # xlsx:0 is not in the stream: the search for it reads the stream to its end, so only the
    # last unit read (xlsx:2) is still answered, and the translation of xlsx:1, passed over,
    # would be lost: the run fails naming it and writes nothing.
    with pytest.raises(ValueError, match="no place for the translation of unit 'xlsx:1'"):
        regen.xlsx(document, original, tmp_path / "out.xlsx", target_column="de")
    assert not (tmp_path / "out.xlsx").exists()
    assert closed == [True]


def test_output_over_the_original_is_refused(tmp_path):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>')
    before = original.read_bytes()
    with pytest.raises(ValueError, match="^regen_xlsx: output_path .* is the same file as"):
        regen.xlsx(_document("über"), original, original, target_column="de")
    assert original.read_bytes() == before


def test_async_twin_and_cancellation(tmp_path, monkeypatch):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>')
    asyncio.run(
        regen.xlsx_async(_document("a"), original, tmp_path / "out.xlsx", target_column="de")
    )
    assert _rows(tmp_path / "out.xlsx")[1].findtext("s:c[@r='C2']/s:is/s:t", namespaces=NS) == "a"

    from pavix._formats.xlsx import regen as _regen_xlsx

    event = threading.Event()
    event.set()
    with pytest.raises(AsyncExportCancelled):
        _regen_xlsx._regen_xlsx(
            _document("b"),
            str(original),  # the body takes the text of the path its entry made
            tmp_path / "cancelled.xlsx",
            target_locale=None,
            source_locale="",
            options=build_import_options(target_column="de"),
            resolve_placeholders=True,
            cancellation=event,
        )
    assert not (tmp_path / "cancelled.xlsx").exists()


@pytest.mark.slow
def test_libreoffice_reads_the_translations(tmp_path):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        pytest.skip("LibreOffice is not installed")
    original = tmp_path / "in.xlsx"
    _openpyxl_book(original)
    document = _read(original, id_column="key", target_column="de")
    for unit in document.data.values():
        unit.target = f"«{unit.source}»"
    regen.xlsx(document, original, tmp_path / "out.xlsx", id_column="key", target_column="de")
    subprocess.run(
        [
            soffice,
            "--headless",
            f"-env:UserInstallation=file://{tmp_path}/profile",
            "--convert-to",
            "csv:Text - txt - csv (StarCalc):44,34,76",
            "--outdir",
            str(tmp_path / "csv"),
            str(tmp_path / "out.xlsx"),
        ],
        check=True,
        capture_output=True,
        timeout=300,
    )
    import csv

    with open(tmp_path / "csv" / "out.csv", encoding="utf-8", newline="") as stream:
        rows = list(csv.reader(stream))
    assert rows == [
        ["key", "en", "de", "note"],
        ["greet", "Hello", "«Hello»", "n1"],
        ["bye", "Goodbye", "«Goodbye»", "n2"],
        ["sum", "Total", "«Total»", "5"],  # the formula beside is still computed
        ["merged", "Merged row", "«Merged row»", ""],
    ]


@pytest.mark.parametrize(("resolve", "expected"), [(True, "%d pliki"), (False, "{PAVIX_P1} pliki")])
def test_resolve_placeholders_is_forwarded(tmp_path, resolve, expected):
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    book.active.append(["id", "en", "pl"])
    book.active.append(["a", "%d files", "%d pliki"])
    book.save(original)
    document = pavix.parse.xlsx(str(original), progress=False)
    assert "{PAVIX_P1}" in document.data["a"].target

    regen.xlsx(document, original, tmp_path / "out.xlsx", resolve_placeholders=resolve)

    assert _values(tmp_path / "out.xlsx", "Sheet")[1] == ["a", "%d files", expected]


OPTIONS = {
    "target_locale": "fr",
    "source_locale": "en-GB",
    "header_mode": "present",
    "include_header_as_data": True,
    "source_column": "B",
    "target_column": "C",
    "target_columns": {"fr": "C"},
    "id_column": "A",
    "status_column": "D",
    "comment_column": "E",
    "sheet_name": "Data",
    "sheet_index": 3,
    "preserve_extra_columns": False,
    "strict_language_headers": False,
    "resolve_placeholders": False,
}


def test_entries_hand_every_option_to_the_body(monkeypatch):
    from pavix._formats.xlsx import regen as _regen_xlsx

    calls = []

    def body(document, original_filepath, output_path, **kwargs):
        calls.append(((document, original_filepath, output_path), kwargs))

    monkeypatch.setattr(_regen_xlsx, "_regen_xlsx", body)
    document = BaseStructure("en", "fr", {})
    regen.xlsx(document, "in.xlsx", "out.xlsx", **OPTIONS)
    asyncio.run(regen.xlsx_async(document, "in.xlsx", "out.xlsx", **OPTIONS))
    blocking, awaited = calls
    assert blocking[0] == awaited[0] == (document, "in.xlsx", "out.xlsx")
    # The header and column options reach the body as one record, the rest as they are.
    kept = ("target_locale", "source_locale", "resolve_placeholders")
    record = build_import_options(**{key: v for key, v in OPTIONS.items() if key not in kept})
    expected = {**{key: OPTIONS[key] for key in kept}, "options": record}
    assert blocking[1] == {**expected, "cancellation": None}
    assert awaited[1].pop("cancellation") is not None and awaited[1] == expected
    regen.xlsx(document, "in.xlsx", "out.xlsx")
    options = calls[-1][1]["options"]
    assert (options.sheet_name, options.sheet_index) == ("", 0)


def test_entries_build_the_import_options_from_their_keywords(monkeypatch, tmp_path):
    from pavix._formats._shared import tabular

    seen = {}

    def build(**kwargs):
        seen.update(kwargs)
        raise LookupError("stop before any file is opened")

    # The keywords are checked at the call; the record is made of them unchecked.
    monkeypatch.setattr(tabular, "import_options", build)
    with pytest.raises(LookupError):
        regen.xlsx(BaseStructure("en", "fr", {}), tmp_path / "none.xlsx", tmp_path / "o", **OPTIONS)
    forwarded = {
        key: value
        for key, value in OPTIONS.items()
        if key not in ("target_locale", "source_locale", "resolve_placeholders")
    }
    assert seen == forwarded
    assert not (tmp_path / "o").exists()


def test_target_locale_picks_its_column(tmp_path):
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    book.active.append(["id", "en", "de", "fr"])
    book.active.append(["a", "Hello", "", ""])
    book.save(original)
    document = pavix.parse.xlsx(str(original), progress=False)
    for locale, text in (("de", "Hallo"), ("fr", "Bonjour")):
        document.data["a"].targets[locale] = TargetData(text)
    regen.xlsx(document, original, tmp_path / "fr.xlsx", target_locale="fr")
    assert _values(tmp_path / "fr.xlsx", "Sheet")[1] == ["a", "Hello", None, "Bonjour"]
    regen.xlsx(document, original, tmp_path / "all.xlsx")
    assert _values(tmp_path / "all.xlsx", "Sheet")[1] == ["a", "Hello", "Hallo", "Bonjour"]


def test_directory_entries_and_member_records_survive(tmp_path):
    original = tmp_path / "in.xlsx"
    _sheet_package(original, HEADER + '<row r="2"><c r="A2"><v>1</v></c></row>')
    with zipfile.ZipFile(original, "a") as archive:
        archive.writestr(zipfile.ZipInfo("docProps/"), b"")
        note = zipfile.ZipInfo("docProps/note.txt", date_time=(2001, 2, 3, 4, 5, 6))
        note.comment, note.external_attr = b"member comment", 0o100640 << 16
        archive.writestr(note, b"kept")
    regen.xlsx(_document("x"), original, tmp_path / "out.xlsx", target_column="de")
    infos, data = _members(tmp_path / "out.xlsx")
    assert infos == _members(original)[0]
    assert data["docProps/note.txt"] == b"kept"
    assert subprocess.run(["unzip", "-tq", str(tmp_path / "out.xlsx")]).returncode == 0


def test_worksheet_copy_is_canonically_equal(tmp_path):
    """A prefixed worksheet with escapes, comments, instructions and CDATA: the output is the
    input, canonically, apart from the one new cell, which takes the sheet's prefix."""
    sheet = (
        f'<x:worksheet xmlns:x="{SHEET_NS}" xmlns:o="urn:other">'
        '<x:sheetPr codeName="a&amp;b &quot;q&quot;&#10;"/><!-- note --><?keep it?>'
        '<x:sheetData><x:row r="1">'
        '<x:c r="A1" t="inlineStr"><x:is><x:t>en</x:t></x:is></x:c>'
        '<x:c r="B1" t="inlineStr"><x:is><x:t>de</x:t></x:is></x:c></x:row>\n'
        '<x:row r="2" o:note="&lt;&amp;&gt;"><x:c r="A2" t="inlineStr"><x:is>'
        '<x:t xml:space="preserve"> a&amp;b\r </x:t></x:is></x:c><?pi data?><!-- in row --></x:row>'
        "</x:sheetData><o:ext><![CDATA[<raw> & text]]></o:ext></x:worksheet>"
    )
    original = tmp_path / "in.xlsx"
    _sheet_package(original, "")
    with zipfile.ZipFile(original) as archive:
        members = {name: archive.read(name) for name in archive.namelist()}
    members["xl/worksheets/sheet1.xml"] = sheet.encode()
    with zipfile.ZipFile(original, "w") as archive:
        for name, data in members.items():
            archive.writestr(name, data)

    regen.xlsx(_document("neu"), original, tmp_path / "out.xlsx", target_column="de")

    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        written = archive.read("xl/worksheets/sheet1.xml")
    assert b'<x:c r="B2" t="inlineStr"><x:is><x:t>neu</x:t></x:is></x:c>' in written
    root = etree.fromstring(written)
    (new,) = root.findall(".//s:c[@r='B2']", NS)
    new.getparent().remove(new)
    expected = etree.fromstring(sheet.encode())
    assert etree.tostring(root, method="c14n") == etree.tostring(expected, method="c14n")


@pytest.mark.parametrize(
    "rows",
    [
        pytest.param({2: "one", 4: "three", 5: "four"}, id="an empty row left out"),
        pytest.param({3: "two", 7: "six", 8: "seven"}, id="empty rows before and between"),
        pytest.param({2: "one", 3: "two"}, id="no gap"),
    ],
)
def test_rows_left_out_of_the_sheet_keep_their_translations_in_place(tmp_path, rows):
    # xlsxwriter, as Excel, writes no row element for an empty row.
    original = tmp_path / "in.xlsx"
    book = xlsxwriter.Workbook(str(original))
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, ["en", "de"])
    for number, text in rows.items():
        sheet.write_string(number - 1, 0, text)
    book.close()
    document = _read(original, source_locale="en", target_locale="de")
    for unit in document.data.values():
        if unit.source:
            unit.target = unit.source.upper()

    regen.xlsx(document, original, tmp_path / "out.xlsx")

    written = openpyxl.load_workbook(tmp_path / "out.xlsx")["Strings"]
    for number, text in rows.items():
        assert written.cell(row=number, column=2).value == text.upper(), number
    assert sorted(
        unit.target for unit in _read(tmp_path / "out.xlsx").data.values() if unit.target
    ) == sorted(text.upper() for text in rows.values())


@pytest.mark.parametrize("damaged", [False, True])
def test_a_damaged_member_fails_the_run_naming_it(tmp_path, damaged):
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    book.active.append(["en", "de"])
    book.active.append(["Hello", None])
    book.save(original)
    with zipfile.ZipFile(original, "a") as archive:
        archive.writestr("customXml/item1.xml", "<root>intact payload</root>", zipfile.ZIP_STORED)
    if damaged:
        data = original.read_bytes()
        original.write_bytes(data.replace(b"intact payload", b"intact paYload"))
    assert (zipfile.ZipFile(original).testzip() is not None) == damaged
    document = _read(original, source_locale="en", target_locale="de")
    for unit in document.data.values():
        unit.target = "Hallo"
    output = tmp_path / "out.xlsx"

    if damaged:
        with pytest.raises(ValueError, match="^XLSX member customXml/item1.xml is damaged: "):
            regen.xlsx(document, original, output)
        assert not output.exists()
    else:
        regen.xlsx(document, original, output)
        assert zipfile.ZipFile(output).testzip() is None
        assert openpyxl.load_workbook(output).active["B2"].value == "Hallo"


@pytest.mark.parametrize(
    "value, number_format",
    [
        (11, None),
        (2.5, None),
        ("Hallo", None),
        (True, None),
        (False, None),
        (1e20, None),
        (datetime.datetime(2024, 1, 2), None),
        (datetime.datetime(2024, 1, 2, 12, 30), "yyyy-mm-dd hh:mm"),
        (datetime.time(12, 30), None),
        (datetime.timedelta(days=1, hours=2), None),
    ],
)
@pytest.mark.parametrize("epoch_1904", [False, True])
def test_target_cell_already_holding_its_translation_keeps_its_bytes(
    tmp_path, value, number_format, epoch_1904
):
    # The import reads a number, boolean or date cell as its text; writing that text back
    # would turn the cell into a string although nobody changed the translation.
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904 if epoch_1904 else book.epoch
    book.active.append(["en", "de"])
    book.active.append(["Hello", value])
    book.active.append(["Bye", "x"])
    if number_format:
        book.active["B2"].number_format = number_format
    book.save(original)
    document = _read(original)
    document.data["xlsx:1"].target = "Tsch\u00fcss"
    regen.xlsx(document, original, tmp_path / "out.xlsx")
    cells = [
        [(cell.value, cell.data_type, cell.number_format) for cell in row]
        for row in openpyxl.load_workbook(tmp_path / "out.xlsx").active.iter_rows()
    ]
    before = [
        [(cell.value, cell.data_type, cell.number_format) for cell in row]
        for row in openpyxl.load_workbook(original).active.iter_rows()
    ]
    assert cells[:2] == before[:2]
    assert cells[1][1][0] == value
    assert cells[2][1][0] == "Tsch\u00fcss"


def test_typed_id_cells_key_rows_as_the_import_keys_them(tmp_path):
    # Ids that are dates, booleans or numbers: the import keys rows by the cell's text, and
    # regeneration must read the same text to find the row.
    original = tmp_path / "in.xlsx"
    book = openpyxl.Workbook()
    ids = [datetime.datetime(2024, 1, 2), True, 7, 2.5]
    book.active.append(["id", "en", "de"])
    for number, unit_id in enumerate(ids):
        book.active.append([unit_id, f"s{number}", None])
    book.save(original)
    document = _read(original)
    assert len(document.data) == len(ids)
    for number, unit in enumerate(document.data.values()):
        unit.target = f"t{number}"
    regen.xlsx(document, original, tmp_path / "out.xlsx")
    rows = list(openpyxl.load_workbook(tmp_path / "out.xlsx").active.values)
    assert rows[1:] == [(unit_id, f"s{n}", f"t{n}") for n, unit_id in enumerate(ids)]
