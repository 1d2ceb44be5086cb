"""The package rules of XLSX regeneration: names, directory checks, bounded members and the
worksheet the workbook leads to, on hostile packages built here with zipfile (whose central
directory records are then patched)."""

import io
import os
import struct
import zipfile

import pytest
from lxml import etree

import pavix
import pavix.parse.write.regen as regen
from pavix._formats.xlsx.regen import _validate_xlsx_member_name
from pavix.data.structure import BaseStructure, Data

SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
MISSING_WORKBOOK = "XLSX package is missing required member: xl/workbook.xml"
GIB = 1 << 30


def past_the_size_checks(name: str) -> str:
    """A declared compressed size the file cannot hold passes every size check at its limit
    and is then stopped by the range check: its data would run into the central directory."""
    return f"XLSX package has overlapping ZIP entries: {name}"


@pytest.mark.parametrize(
    ("name", "safe"),
    [
        ("xl/", True),
        ("a:b", False),  # a drive prefix by its shape, like "C:x"
        ("ab:c", True),
        ("é" * 2048, True),  # 4096 UTF-8 bytes
        ("é" * 2048 + "x", False),
        ("a" * 4096, True),
        ("a" * 4097, False),
        ("", False),
        ("/", False),
        ("xl//", False),
        ("/xl/a.xml", False),
        ("a\\b", False),
        ("a\x00b", False),
        ("C:x", False),
        ("x:", False),
        ("./a", False),
        ("a/./b", False),
        ("a/../b", False),
        ("a/..", False),
        ("../x", False),
    ],
)
def test_member_names(name, safe):
    if safe:
        _validate_xlsx_member_name(name)
    else:
        with pytest.raises(ValueError, match="^unsafe XLSX ZIP entry: ") as raised:
            _validate_xlsx_member_name(name)
        if name == "../x":
            assert str(raised.value) == "unsafe XLSX ZIP entry: '../x'"


def _zip(entries, compression=zipfile.ZIP_STORED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return bytearray(buffer.getvalue())


_FIELDS = {"flags": (8, "<H"), "csize": (20, "<I"), "usize": (24, "<I"), "attr": (38, "<I")}


def _patch(data, name, occurrence=0, **fields):
    """Sets fields of the central directory record of `name` (its n-th record)."""
    end = data.rindex(b"PK\x05\x06")
    position = struct.unpack_from("<I", data, end + 16)[0]
    seen = 0
    while data[position : position + 4] == b"PK\x01\x02":
        lengths = struct.unpack_from("<HHH", data, position + 28)
        if data[position + 46 : position + 46 + lengths[0]].decode("cp437") == name:
            if seen == occurrence:
                for field, value in fields.items():
                    offset, layout = _FIELDS[field]
                    struct.pack_into(layout, data, position + offset, value)
            seen += 1
        position += 46 + sum(lengths)
    return data


def _regen(path, tmp_path):
    regen.xlsx(BaseStructure("en", "de", {}), path, tmp_path / "out.xlsx")


def _outcome(data, tmp_path):
    path = tmp_path / "in.xlsx"
    path.write_bytes(bytes(data))
    with pytest.raises(ValueError) as raised:
        _regen(path, tmp_path)
    assert not (tmp_path / "out.xlsx").exists()
    return str(raised.value)


ONE = [("a", b"x")]


@pytest.mark.parametrize(
    ("build", "message"),
    [
        (lambda: _zip([("../x", b"")]), "unsafe XLSX ZIP entry: '../x'"),
        (lambda: _zip([("a", b""), ("a", b"")]), "duplicate XLSX ZIP entry: a"),
        (lambda: _zip([("a", b""), ("A", b"")]), MISSING_WORKBOOK),
        # encryption is tested before the link, directory and size checks of the same entry
        (
            lambda: _patch(_zip([("d/", b"")]), "d/", flags=1, attr=0o120777 << 16, usize=9),
            "encrypted XLSX ZIP entries are not supported",
        ),
        (
            lambda: _patch(_zip([("d/", b"")]), "d/", attr=0o120755 << 16),
            "symbolic-link XLSX ZIP entry is not supported: d/",
        ),
        (lambda: _zip([("d/", b"")]), MISSING_WORKBOOK),
        (
            lambda: _patch(_zip([("d/", b"")]), "d/", usize=1),
            "XLSX directory entry contains data: d/",
        ),
        (
            lambda: _patch(_zip([("d/", b"")]), "d/", csize=1),
            "XLSX directory entry contains data: d/",
        ),
        (lambda: _patch(_zip(ONE), "a", usize=2 * GIB, csize=GIB), past_the_size_checks("a")),
        (
            lambda: _patch(_zip(ONE), "a", usize=2 * GIB + 1, csize=GIB),
            "XLSX ZIP entry exceeds its size limit: a",
        ),
        (
            lambda: _patch(
                _zip([("xl/sharedStrings.xml", b"x")]),
                "xl/sharedStrings.xml",
                usize=GIB // 2,
                csize=GIB // 2,
            ),
            past_the_size_checks("xl/sharedStrings.xml"),
        ),
        (
            lambda: _patch(
                _zip([("xl/sharedStrings.xml", b"x")]),
                "xl/sharedStrings.xml",
                usize=GIB // 2 + 1,
                csize=GIB // 2,
            ),
            "XLSX sharedStrings.xml exceeds its decompression limit",
        ),
        (
            lambda: _patch(
                _zip([("xl/SharedStrings.xml", b"x")]),
                "xl/SharedStrings.xml",
                usize=GIB // 2 + 1,
                csize=GIB // 2,
            ),
            past_the_size_checks("xl/SharedStrings.xml"),
        ),
        (
            lambda: _patch(
                _zip([("a", b"x"), ("b", b"y")]), "a", usize=2 * GIB - 1, csize=2 * GIB - 1
            ),
            past_the_size_checks("a"),
        ),
        (
            lambda: _patch(_zip([("a", b"x"), ("b", b"y")]), "a", usize=2 * GIB, csize=2 * GIB),
            "XLSX package exceeds its compressed size limit",
        ),
        (lambda: _patch(_zip(ONE), "a", usize=1000, csize=1), MISSING_WORKBOOK),
        (
            lambda: _patch(_zip(ONE), "a", usize=1001, csize=1),
            "suspicious compression ratio in XLSX ZIP entry: a",
        ),
        (lambda: _patch(_zip([("a", b"xy")]), "a", usize=0, csize=2), MISSING_WORKBOOK),
        (
            lambda: _patch(_zip(ONE), "a", usize=1, csize=0),
            "suspicious compression ratio in XLSX ZIP entry: a",
        ),
    ],
)
@pytest.mark.filterwarnings("ignore:Duplicate name")
def test_directory_checks(tmp_path, build, message):
    assert _outcome(build(), tmp_path) == message


@pytest.mark.parametrize(
    ("extra", "message"),
    [(0, past_the_size_checks("m0")), (1, "XLSX package exceeds its decompression limit")],
)
def test_uncompressed_total(tmp_path, extra, message):
    names = [f"m{index}" for index in range(5)]
    data = _zip([(name, b"x") for name in names])
    for name in names[:4]:
        _patch(data, name, usize=2 * GIB, csize=4 * 1024 * 1024)
    _patch(data, names[4], usize=extra, csize=1)
    assert _outcome(data, tmp_path) == message


@pytest.mark.parametrize(
    ("count", "message"),
    [(100000, MISSING_WORKBOOK), (100001, "XLSX package has more than 100000 ZIP entries")],
)
def test_entry_count(tmp_path, count, message):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for index in range(count - 1):
            archive.writestr(f"{index}", b"")
        archive.writestr("../first-refused-name", b"")  # never looked at past the limit
    if count == 100000:
        message = "unsafe XLSX ZIP entry: '../first-refused-name'"
    assert _outcome(buffer.getvalue(), tmp_path) == message


@pytest.mark.parametrize(
    ("size", "message"),
    [(2 * GIB, MISSING_WORKBOOK), (2 * GIB + 1, "XLSX package exceeds its compressed size limit")],
)
def test_package_file_size(tmp_path, size, message):
    path = tmp_path / "in.xlsx"
    # A sparse file whose zip archive ends exactly at `size` bytes.
    with open(path, "wb") as stream:
        stream.truncate(1 << 20)
    with zipfile.ZipFile(path, "a") as archive:
        archive.writestr("a", b"x")
    tail = os.path.getsize(path) - (1 << 20)
    with open(path, "wb") as stream:
        stream.truncate(size - tail)
    with zipfile.ZipFile(path, "a") as archive:
        archive.writestr("a", b"x")
    assert os.path.getsize(path) == size
    with pytest.raises(ValueError) as raised:
        _regen(path, tmp_path)
    assert str(raised.value) == message


# ---------------------------------------------------------------------------------------
# The workbook, its relationships and the worksheet they lead to


def _workbook(sheets='<sheet name="S" sheetId="1" r:id="rId1"/>'):
    return f'<workbook xmlns="{SHEET_NS}" xmlns:r="{REL_NS}"><sheets>{sheets}</sheets></workbook>'


def _rels(*relationships):
    items = "".join(
        "<Relationship" + "".join(f' {key}="{value}"' for key, value in rel.items()) + "/>"
        for rel in relationships
    )
    return f'<Relationships xmlns="{PKG_NS}">{items}</Relationships>'


SHEET = (
    f'<worksheet xmlns="{SHEET_NS}"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>en</t>'
    '</is></c><c r="B1" t="inlineStr"><is><t>de</t></is></c></row><row r="2"><c r="A2" '
    't="inlineStr"><is><t>Hi</t></is></c></row></sheetData></worksheet>'
)


def _package(path, workbook=None, rels=None, members=None, compression=zipfile.ZIP_DEFLATED):
    entries = {
        "xl/workbook.xml": _workbook() if workbook is None else workbook,
        "xl/_rels/workbook.xml.rels": _rels({"Id": "rId1", "Target": "worksheets/sheet1.xml"})
        if rels is None
        else rels,
        "xl/worksheets/sheet1.xml": SHEET,
    }
    entries.update(members or {})
    with zipfile.ZipFile(path, "w", compression) as archive:
        for name, data in entries.items():
            if data is not None:
                stored = zipfile.ZIP_STORED if name.endswith("/") else compression
                archive.writestr(name, data, compress_type=stored)


def _translated(path, tmp_path, **options):
    document = BaseStructure("en", "de", {"xlsx:0": Data("Hi", target="Hallo")})
    regen.xlsx(document, path, tmp_path / "out.xlsx", **options)
    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        return b"<t>Hallo</t>" in archive.read("xl/worksheets/sheet1.xml")


@pytest.mark.parametrize(
    "target",
    [
        "worksheets/sheet1.xml",
        "./worksheets//sheet1.xml",
        "/xl/worksheets/sheet1.xml",
        "//xl/worksheets/sheet1.xml",
        "../xl/worksheets/sheet1.xml",
    ],
)
def test_worksheet_targets_that_resolve(tmp_path, target):
    path = tmp_path / "in.xlsx"
    _package(path, rels=_rels({"Id": "rId1", "Target": target}))
    assert _translated(path, tmp_path)


@pytest.mark.parametrize(
    ("workbook", "rels", "members", "message"),
    [
        (None, None, {"xl/workbook.xml": None, "xl/workbook.xml/": ""}, MISSING_WORKBOOK),
        (
            _workbook(""),
            None,
            {"xl/_rels/workbook.xml.rels": None},
            "XLSX workbook does not contain worksheets",
        ),
        (_workbook('<sheet name="S"/>'), None, {}, "XLSX worksheet relationship is missing"),
        (
            _workbook('<sheet name="S" r:id=""/>'),
            None,
            {},
            "XLSX worksheet relationship is missing",
        ),
        (
            None,
            None,
            {"xl/_rels/workbook.xml.rels": None},
            "XLSX package is missing required member: xl/_rels/workbook.xml.rels",
        ),
        (
            None,
            _rels({"Id": "rId2", "Target": "worksheets/sheet1.xml"}),
            {},
            "XLSX worksheet relationship 'rId1' does not resolve",
        ),
        (
            None,
            _rels({"Id": "rId1", "Target": ""}, {"Id": "rId1", "Target": "worksheets/sheet1.xml"}),
            {},
            "XLSX worksheet relationship 'rId1' does not resolve",
        ),
        (
            None,
            _rels({"Id": "rId1", "Target": "http://x/s.xml", "TargetMode": "External"}),
            {},
            "external XLSX worksheet relationships are not supported",
        ),
        (
            None,
            _rels({"Id": "rId1", "Target": "../worksheets/sheet1.xml"}),
            {},
            "XLSX worksheet relationship escapes the workbook directory: "
            "'../worksheets/sheet1.xml'",
        ),
        (
            None,
            _rels({"Id": "rId1", "Target": "../../a.xml"}),
            {},
            "unsafe XLSX ZIP entry: '../a.xml'",
        ),
        (
            None,
            _rels({"Id": "rId1", "Target": "/xl/./a.xml"}),
            {},
            "unsafe XLSX ZIP entry: 'xl/./a.xml'",
        ),
        (
            None,
            _rels({"Id": "rId1", "Target": "worksheets/sheet9.xml"}),
            {},
            "XLSX worksheet relationship resolves to a missing member: 'xl/worksheets/sheet9.xml'",
        ),
    ],
)
def test_worksheet_resolution_errors(tmp_path, workbook, rels, members, message):
    path = tmp_path / "in.xlsx"
    _package(path, workbook, rels, members)
    with pytest.raises(ValueError) as raised:
        _translated(path, tmp_path)
    assert str(raised.value) == message


def test_first_of_two_sheets_with_one_name_is_chosen(tmp_path):
    path = tmp_path / "in.xlsx"
    sheets = '<sheet name="S" r:id="rId1"/><sheet name="S" r:id="rId2"/>'
    rels = _rels(
        {"Id": "rId1", "Target": "worksheets/sheet1.xml"},
        {"Id": "rId2", "Target": "worksheets/none.xml"},
    )
    _package(path, _workbook(sheets), rels)
    assert _translated(path, tmp_path, sheet_name="S")


def _with_sizes(path, name, declared):
    data = _patch(bytearray(path.read_bytes()), name, usize=declared)
    path.write_bytes(bytes(data))


@pytest.mark.parametrize(
    ("change", "message"),
    [
        (-1, "XLSX workbook.xml exceeds its decompression limit"),
        (+1, "XLSX workbook.xml size does not match its directory record"),
    ],
)
def test_member_that_runs_past_or_short_of_its_record(tmp_path, change, message):
    path = tmp_path / "in.xlsx"
    _package(path)
    with zipfile.ZipFile(path) as archive:
        size = archive.getinfo("xl/workbook.xml").file_size
    _with_sizes(path, "xl/workbook.xml", size + change)
    with pytest.raises(ValueError) as raised:
        _translated(path, tmp_path)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    ("declared", "message"),
    [
        (16 * 1024 * 1024, "XLSX workbook.xml size does not match its directory record"),
        (16 * 1024 * 1024 + 1, "XLSX workbook.xml exceeds its decompression limit"),
    ],
)
def test_workbook_read_limit(tmp_path, declared, message):
    path = tmp_path / "in.xlsx"
    _package(path, workbook=_workbook() + " " * 20000, compression=zipfile.ZIP_STORED)
    _with_sizes(path, "xl/workbook.xml", declared)
    with pytest.raises(ValueError) as raised:
        _translated(path, tmp_path)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    ("declared", "message"),
    [
        (
            512 * 1024 * 1024,
            "XLSX worksheet size does not match its directory record: xl/worksheets/sheet1.xml",
        ),
        (
            512 * 1024 * 1024 + 1,
            "XLSX worksheet exceeds its decompression limit: xl/worksheets/sheet1.xml",
        ),
    ],
)
def test_worksheet_declared_size_limit(tmp_path, declared, message):
    path = tmp_path / "in.xlsx"
    _package(
        path,
        members={"xl/worksheets/sheet1.xml": SHEET + " " * 600000},
        compression=zipfile.ZIP_STORED,
    )
    _with_sizes(path, "xl/worksheets/sheet1.xml", declared)
    with pytest.raises(ValueError) as raised:
        _translated(path, tmp_path)
    assert str(raised.value) == message
    assert not (tmp_path / "out.xlsx").exists()


def test_external_entity_is_not_resolved(tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_text("leaked")
    path = tmp_path / "in.xlsx"
    doctype = f'<!DOCTYPE workbook [<!ENTITY x SYSTEM "file://{secret}">]>'
    sheets = '<sheet name="S" sheetId="1" r:id="rId1"/>'
    workbook = (
        f'{doctype}<workbook xmlns="{SHEET_NS}" xmlns:r="{REL_NS}">'
        f"<sheets>{sheets}</sheets><x>&x;</x></workbook>"
    )
    _package(path, workbook=workbook)
    assert _translated(path, tmp_path)
    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        assert b"leaked" not in b"".join(archive.read(name) for name in archive.namelist())


# ---------------------------------------------------------------------------------------
# Rows, cells and shared strings


def _sheet(rows):
    return f'<worksheet xmlns="{SHEET_NS}"><sheetData>{rows}</sheetData></worksheet>'


def _shared(*texts):
    items = "".join(f"<si>{text}</si>" for text in texts)
    return f'<sst xmlns="{SHEET_NS}">{items}</sst>'


HEAD = (
    '<row r="1">'
    + "".join(f'<c r="{column}1" t="s"><v>{index}</v></c>' for index, column in enumerate("ABC"))
    + "</row>"
)
# A data row (unit xlsx:0) for the translation of _translated.
DATA_ROW = '<row r="2"><c r="A2" t="s"><v>1</v></c></row>'


@pytest.mark.parametrize(
    ("index", "unit_id"),
    [
        (" 3 ", "k3"),
        ("+3", "k3"),
        ("\u0663", "k3"),
        ("1_0", "xlsx:0"),
        ("-1", "xlsx:0"),
        ("3.0", "xlsx:0"),
        ("x", "xlsx:0"),
        ("11", "xlsx:0"),
    ],
)
def test_shared_string_index_rules(tmp_path, index, unit_id):
    path = tmp_path / "in.xlsx"
    texts = ["<t>key</t>", "<t>en</t>", "<t>de</t>", "<t>k3</t>"] + ["<t>pad</t>"] * 6 + ["<t></t>"]
    row = (
        f'<row r="2"><c r="A2" t="s"><v>{index}</v></c>'
        '<c r="B2" t="inlineStr"><is><t>Hi</t></is></c></row>'
    )
    _package(
        path,
        members={
            "xl/worksheets/sheet1.xml": _sheet(HEAD + row),
            "xl/sharedStrings.xml": _shared(*texts),
        },
    )
    document = BaseStructure("en", "de", {unit_id: Data("Hi", target="Hallo")})
    regen.xlsx(document, path, tmp_path / "out.xlsx", id_column="key")
    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        assert b'<c r="C2" t="inlineStr"><is><t>Hallo</t></is></c>' in archive.read(
            "xl/worksheets/sheet1.xml"
        )


def test_shared_string_texts_join_runs(tmp_path):
    path = tmp_path / "in.xlsx"
    texts = [
        "<t>key</t>",
        "<t>en</t>",
        "<t>de</t>",
        '<t xml:space="preserve"> Ab</t><r><t>c </t></r><rPh><t>x</t></rPh>',
        "",
    ]
    row = '<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>4</v></c></row>'
    _package(
        path,
        members={
            "xl/worksheets/sheet1.xml": _sheet(HEAD + row),
            "xl/sharedStrings.xml": _shared(*texts),
        },
    )
    document = BaseStructure("en", "de", {" Abc x": Data("", target="ok")})
    regen.xlsx(document, path, tmp_path / "out.xlsx", id_column="key")
    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        assert b"<t>ok</t>" in archive.read("xl/worksheets/sheet1.xml")


@pytest.mark.parametrize(
    ("row", "message"),
    [
        (
            '<row r="2"><c><v>1</v></c><c r="A2"><v>2</v></c></row>',
            "XLSX row contains duplicate cell column A",
        ),
        (
            '<row r="2"><c r="XFE2"><v>1</v></c></row>',
            "XLSX cell column exceeds the 16384-column worksheet limit",
        ),
        (
            '<row r="2"><c r="ABCD2"><v>1</v></c></row>',
            "Column reference 'ABCD' must use spreadsheet letters such as A or AB",
        ),
        ('<row r="2">' + "<c/>" * 16385 + "</row>", "XLSX row has more than 16384 cells"),
        (
            '<row r="2"><c t="inlineStr"><is><t>' + "x" * 32768 + "</t></is></c></row>",
            "XLSX cell exceeds Excel's 32767-character limit",
        ),
    ],
)
def test_row_errors(tmp_path, row, message):
    path = tmp_path / "in.xlsx"
    _package(
        path,
        members={
            "xl/worksheets/sheet1.xml": _sheet(HEAD + row),
            "xl/sharedStrings.xml": _shared("<t>key</t>", "<t>en</t>", "<t>de</t>"),
        },
    )
    with pytest.raises(ValueError) as raised:
        _translated(path, tmp_path)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "row",
    [
        '<row r="2">' + "<c/>" * 16384 + "</row>",
        '<row r="2"><c t="inlineStr"><is><t>' + "x" * 32767 + "</t></is></c></row>",
        '<row r="2"><c r="XFD2"/></row>',
    ],
)
def test_rows_at_the_limits(tmp_path, row):
    path = tmp_path / "in.xlsx"
    _package(
        path,
        members={
            "xl/worksheets/sheet1.xml": _sheet(HEAD + row),
            "xl/sharedStrings.xml": _shared("<t>key</t>", "<t>en</t>", "<t>de</t>"),
        },
    )
    assert _translated(path, tmp_path)


@pytest.mark.parametrize(("length", "fails"), [(32767, False), (32768, True)])
def test_shared_string_length_limit(tmp_path, length, fails):
    path = tmp_path / "in.xlsx"
    _package(
        path,
        members={
            "xl/worksheets/sheet1.xml": _sheet(HEAD + DATA_ROW),
            "xl/sharedStrings.xml": _shared(
                "<t>key</t>", "<t>en</t>", "<t>de</t>", "<t>" + "\u00e9" * length + "</t>"
            ),
        },
    )
    if fails:
        with pytest.raises(
            ValueError, match="^XLSX shared string exceeds Excel's 32767-character limit$"
        ):
            _translated(path, tmp_path)
    else:
        assert _translated(path, tmp_path)


@pytest.mark.slow
@pytest.mark.parametrize(("count", "fails"), [(10_000_000, False), (10_000_001, True)])
def test_shared_string_count_limit(tmp_path, count, fails):
    path = tmp_path / "in.xlsx"
    texts = "<si><t>key</t></si><si><t>en</t></si><si><t>de</t></si>" + "<si/>" * (count - 3)
    _package(
        path,
        members={
            "xl/worksheets/sheet1.xml": _sheet(HEAD + DATA_ROW),
            "xl/sharedStrings.xml": f'<sst xmlns="{SHEET_NS}">{texts}</sst>',
        },
    )
    if fails:
        with pytest.raises(
            ValueError, match="^XLSX sharedStrings.xml has more than 10000000 entries$"
        ):
            _translated(path, tmp_path)
    else:
        assert _translated(path, tmp_path)


def _inline_row(number, *texts):
    cells = "".join(
        f'<c r="{column}{number}" t="inlineStr"><is><t>{text}</t></is></c>'
        for column, text in zip("ABC", texts, strict=False)
    )
    return f'<row r="{number}">{cells}</row>'


@pytest.mark.parametrize("id_column", ["key", None], ids=["ids from a column", "ids by position"])
@pytest.mark.parametrize("numbers", [(2, 2, 3), (2, 3, 3), (5, 2, 2), (2, 2, 2)])
def test_every_row_element_is_a_row_whatever_its_number(tmp_path, numbers, id_column):
    path = tmp_path / "in.xlsx"
    rows = "".join(
        _inline_row(number, f"k{index}", f"s{index}") for index, number in enumerate(numbers)
    )
    _package(
        path, members={"xl/worksheets/sheet1.xml": _sheet(_inline_row(1, "key", "en", "de") + rows)}
    )
    with zipfile.ZipFile(path) as archive:
        sheet = etree.fromstring(archive.read("xl/worksheets/sheet1.xml"))
    data_rows = len(sheet.findall(f"{{{SHEET_NS}}}sheetData/{{{SHEET_NS}}}row")) - 1
    options = {"id_column": id_column} if id_column else {"source_column": "en"}

    document = pavix.parse.xlsx(str(path), progress=False, **options)
    # One unit for each row element lxml counts: a repeated or falling number loses none.
    assert len(document.data) == data_rows
    assert sorted(unit.source for unit in document.data.values()) == [
        f"s{index}" for index in range(data_rows)
    ]
    if id_column:
        assert sorted(document.data) == [f"k{index}" for index in range(data_rows)]
    for unit in document.data.values():
        unit.target = "T-" + unit.source
    regen.xlsx(document, path, tmp_path / "out.xlsx", **options)

    with zipfile.ZipFile(tmp_path / "out.xlsx") as archive:
        written = etree.fromstring(archive.read("xl/worksheets/sheet1.xml"))
    rows = written.findall(f"{{{SHEET_NS}}}sheetData/{{{SHEET_NS}}}row")[1:]
    texts = [["".join(cell.itertext()) for cell in row] for row in rows]
    assert texts == [[f"k{index}", f"s{index}", f"T-s{index}"] for index in range(data_rows)]
