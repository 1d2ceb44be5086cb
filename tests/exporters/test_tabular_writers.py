"""The CSV and XLSX exporters, judged by csv.DictWriter, openpyxl, lxml, the tabular readers
and LibreOffice."""

import asyncio
import csv
import io
import re
import shutil
import subprocess
import threading
import zipfile

import openpyxl
import pytest
from lxml import etree
from openpyxl.utils.escape import unescape

from pavix import placeholders
from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)
from pavix.exporters import csv as csv_exporter
from pavix.exporters import export_csv, export_csv_async, export_xlsx, export_xlsx_async
from pavix.importers import import_csv, import_xlsx

EXPORTERS = {"csv": export_csv, "xlsx": export_xlsx}
ASYNC_EXPORTERS = {"csv": export_csv_async, "xlsx": export_xlsx_async}
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"

TRICKY = {
    "comma": Data("x, y", target="a,b", status=TranslationStatus.TRANSLATED),
    "quote": Data('say "hi"', target='"', status=TranslationStatus.DRAFT),
    "breaks": Data("one\r\ntwo\nthree\rfour", target=None, comments=[Comment("c1"), Comment("c2")]),
    "spaces": Data("  padded  ", target="   "),
    "unicode": Data("Grüße ☃ 𝄞", target="ÿ", status=TranslationStatus.APPROVED),
    "empty": Data("", target=""),
}
# The rows the tabular layout gives TRICKY, written out by hand.
TRICKY_ROWS = [
    {"id": "comma", "source": "x, y", "target": "a,b", "status": "translated", "comment": ""},
    {"id": "quote", "source": 'say "hi"', "target": '"', "status": "draft", "comment": ""},
    {
        "id": "breaks",
        "source": "one\r\ntwo\nthree\rfour",
        "target": "",
        "status": "",
        "comment": "c1; c2",
    },
    {"id": "spaces", "source": "  padded  ", "target": "   ", "status": "", "comment": ""},
    {"id": "unicode", "source": "Grüße ☃ 𝄞", "target": "ÿ", "status": "approved", "comment": ""},
    {"id": "empty", "source": "", "target": "", "status": "", "comment": ""},
]
FIELDS = ["id", "source", "target", "status", "comment"]


def tricky_document():
    return BaseStructure(source_locale="en", target_locale="de", data=dict(TRICKY))


def dict_writer_bytes(fieldnames, rows, header=True):
    buffer = io.StringIO(newline="")
    writer = csv.DictWriter(buffer, fieldnames=fieldnames)
    if header:
        writer.writeheader()
    writer.writerows(rows)
    return buffer.getvalue().encode("utf-8")


def sheet_rows(path):
    """The cells openpyxl reads, with the spreadsheet escapes decoded and blanks as ""."""
    workbook = openpyxl.load_workbook(path, read_only=True)
    try:
        assert workbook.sheetnames == ["Sheet1"]
        return [
            ["" if cell is None else unescape(cell) for cell in row]
            for row in workbook["Sheet1"].iter_rows(values_only=True)
        ]
    finally:
        workbook.close()


def padded(rows, width):
    return [row + [""] * (width - len(row)) for row in rows]


def test_csv_is_byte_identical_to_dict_writer(tmp_path):
    target = tmp_path / "out.csv"
    export_csv(tricky_document(), target)
    assert target.read_bytes() == dict_writer_bytes(FIELDS, TRICKY_ROWS)
    assert not target.read_bytes().startswith(b"\xef\xbb\xbf")


def test_xlsx_holds_the_same_cells(tmp_path):
    target = tmp_path / "out.xlsx"
    export_xlsx(tricky_document(), target)
    expected = [FIELDS] + [[row[name] for name in FIELDS] for row in TRICKY_ROWS]
    assert padded(sheet_rows(target), len(FIELDS)) == expected


def test_xlsx_declares_the_range_of_cells_it_holds(tmp_path):
    # The range the sheet declares (read-only openpyxl reads it) is the one its cells span
    # (openpyxl counts them when it loads the whole sheet).
    target = tmp_path / "out.xlsx"
    export_xlsx(tricky_document(), target)
    declared = openpyxl.load_workbook(target, read_only=True)
    try:
        assert declared["Sheet1"].calculate_dimension() == (
            openpyxl.load_workbook(target)["Sheet1"].dimensions
        )
    finally:
        declared.close()


# Texts XML cannot carry, and texts that already look like the spreadsheet escape of one.
AWKWARD = ["nul\x00inside", "bell\x07 and \x1f", "_x0041_ stays", "tab\tand_x00ZZ_"]


@pytest.mark.parametrize("text", AWKWARD)
def test_xlsx_cells_come_back_as_written(tmp_path, text):
    target = tmp_path / "out.xlsx"
    document = BaseStructure(source_locale="en", target_locale=None, data={"u": Data(text)})
    export_xlsx(document, target, column_order=("source",))
    assert sheet_rows(target) == [["source"], [text]]
    etree.fromstring(zipfile.ZipFile(target).read("xl/worksheets/sheet1.xml"))


# Runs that look like the spreadsheet escape, also where one ends the text.
ESCAPE_LIKE = ["…_x0041_", "_x0041_", "a_x0041__x0042_", "_x0041_ stays", "_x00e9_x", "_x004_"]


def escaped_by_the_rule(text):
    """What the format's rule makes of a literal text: the "_" that opens a run looking like
    an escape is itself written as _x005F_."""
    return re.sub(r"_(?=x[0-9A-Fa-f]{4}_)", "_x005F_", text)


@pytest.mark.parametrize("text", ESCAPE_LIKE)
def test_xlsx_escapes_every_escape_like_run(tmp_path, text):
    target = tmp_path / "out.xlsx"
    document = BaseStructure(source_locale="en", target_locale=None, data={"u": Data(text)})
    export_xlsx(document, target, column_order=("source",))
    with zipfile.ZipFile(target) as package:
        texts = [
            "".join(node.itertext())
            for name in package.namelist()
            if name.startswith("xl/") and name.endswith(".xml")
            for node in etree.fromstring(package.read(name)).iter(f"{MAIN}si", f"{MAIN}is")
        ]
    assert escaped_by_the_rule(text) in texts
    assert sheet_rows(target) == [["source"], [text]]


# Carriage returns (stored as _x000D_) and literal texts that read like that escape.
CARRIAGE_RETURNS = ["one\rtwo", "crlf\r\n", "\r", "typed _x000D_ text", "_x000d_", "\r_x000D_\r"]


@pytest.mark.parametrize("text", CARRIAGE_RETURNS)
def test_xlsx_carriage_returns_and_typed_escapes_come_back_through_the_reader(tmp_path, text):
    target = tmp_path / "out.xlsx"
    data = {"u": Data(text, target=text)}
    export_xlsx(BaseStructure(source_locale="en", target_locale="de", data=data), target)
    assert sheet_rows(target)[1][1:3] == [text, text]
    back = import_xlsx(str(target))
    assert [(unit.source, unit.target) for unit in back.data.values()] == [(text, text)]


OPTION_HEADERS = [
    ({}, "id,source,target,status,comment"),
    ({"header_style": "locale"}, "id,en,de,status,comment"),
    ({"source_column_name": "S", "target_column_name": "T"}, "id,S,T,status,comment"),
    ({"include_id": False}, "source,target,status,comment"),
    ({"include_status": False}, "id,source,target,comment"),
    ({"include_comment": False}, "id,source,target,status"),
    ({"include_target": False}, "id,source,status,comment"),
    ({"column_order": ("status", "id", "id")}, "status,id,id"),
]


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
@pytest.mark.parametrize(("options", "header"), OPTION_HEADERS)
def test_column_options_reach_the_layout(tmp_path, fmt, options, header):
    target = tmp_path / f"out.{fmt}"
    EXPORTERS[fmt](tricky_document(), target, **options)
    if fmt == "csv":
        first = target.read_bytes().split(b"\r\n")[0].decode()
    else:
        first = ",".join(sheet_rows(target)[0])
    assert first == header


@pytest.mark.parametrize(
    "cells",
    [
        ["nul\x00inside", "tab\tinside", "\u2028", " lead and trail "],
        ['"', '""', 'a"b"c', '"start'],
        ["\r", "\n", "\r\n", ",,"],
        ["", "", "", ""],
        ["é,ü", "😀\n", "x", "plain"],
    ],
)
def test_csv_cells_are_quoted_as_dict_writer_quotes_them(tmp_path, cells):
    unit = Data(cells[1], target=cells[2], comments=[Comment(cells[3])])
    document = BaseStructure(source_locale="en", target_locale="de", data={cells[0]: unit})
    export_csv(document, tmp_path / "out.csv", include_status=False)
    names = ["id", "source", "target", "comment"]
    row = dict(zip(names, cells, strict=True))
    assert (tmp_path / "out.csv").read_bytes() == dict_writer_bytes(names, [row])


def test_row_of_one_empty_cell_is_quoted(tmp_path):
    """A lone empty cell is written as "" so that the row is not read as a blank line."""
    units = {"a": Data("x"), "b": Data("y", comments=[Comment("c")])}
    document = BaseStructure(source_locale="en", target_locale=None, data=units)
    export_csv(document, tmp_path / "out.csv", column_order=("comment",))
    rows = [{"comment": ""}, {"comment": "c"}]
    assert (tmp_path / "out.csv").read_bytes() == dict_writer_bytes(["comment"], rows)


@pytest.mark.parametrize(("target_locale", "status"), [(None, "reviewed"), ("de", "new")])
def test_status_cell_of_a_document_without_a_single_target(tmp_path, target_locale, status):
    """Without a single target the status is the first known status among the targets."""
    targets = {
        "de": TargetData("d", status=TranslationStatus.UNKNOWN),
        "fr": TargetData("f", status=TranslationStatus.REVIEWED),
    }
    unit = Data("s", status=TranslationStatus.NEW, targets=targets)
    document = BaseStructure(
        source_locale="en",
        target_locale=target_locale,
        target_locales=("de", "fr"),
        data={"u": unit},
    )
    export_csv(document, tmp_path / "out.csv", column_order=("status", "de", "fr"))
    rows = [{"status": status, "de": "d", "fr": "f"}]
    assert (tmp_path / "out.csv").read_bytes() == dict_writer_bytes(["status", "de", "fr"], rows)


def test_duplicate_column_repeats_its_content(tmp_path):
    target = tmp_path / "out.csv"
    export_csv(tricky_document(), target, column_order=("id", "id"), write_header=False)
    rows = list(csv.reader(io.StringIO(target.read_text(encoding="utf-8"), newline="")))
    assert rows == [[name, name] for name in TRICKY]


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
@pytest.mark.parametrize(
    ("source_locale", "target_locale", "target_locales", "header"),
    [
        ("en", "id", (), ["id", "en", "id", "status", "comment"]),
        ("id", "de", (), ["id", "id", "de", "status", "comment"]),
        ("en", None, ("id", "de"), ["id", "en", "id", "de", "status", "comment"]),
    ],
)
def test_locale_headers_named_id_keep_the_unit_id_apart(
    tmp_path, fmt, source_locale, target_locale, target_locales, header
):
    """Indonesian is "id": its column is a locale column beside the unit-id column."""
    targets = {locale: TargetData(f"{locale}-text") for locale in target_locales}
    unit = Data("Hello", target=None if targets else "Halo", targets=targets)
    document = BaseStructure(
        source_locale=source_locale,
        target_locale=target_locale,
        target_locales=target_locales,
        data={"u1": unit},
    )
    target = tmp_path / f"out.{fmt}"
    EXPORTERS[fmt](document, target, header_style="locale")
    if fmt == "csv":
        rows = list(csv.reader(io.StringIO(target.read_text(encoding="utf-8"), newline="")))
    else:
        rows = padded(sheet_rows(target), len(header))
    translations = [f"{locale}-text" for locale in target_locales] or ["Halo"]
    assert rows == [header, ["u1", "Hello", *translations, "", ""]]
    read = (import_csv if fmt == "csv" else import_xlsx)(str(target), source_locale=source_locale)
    ((unit_id, back),) = read.data.items()
    assert (unit_id, back.source) == ("u1", "Hello")
    if target_locales:
        assert {locale: back.targets[locale].text for locale in back.targets} == {
            locale: f"{locale}-text" for locale in target_locales
        }
    else:
        assert back.target == "Halo"


def test_several_target_locales_become_columns(tmp_path):
    unit = Data("s", targets={"de": TargetData("d"), "fr": TargetData("f")})
    document = BaseStructure(
        source_locale="en", target_locale=None, target_locales=("de", "fr"), data={"u": unit}
    )
    export_csv(document, tmp_path / "out.csv", include_status=False, include_comment=False)
    assert (tmp_path / "out.csv").read_bytes() == b"id,source,target_de,target_fr\r\nu,s,d,f\r\n"


@pytest.mark.parametrize(("resolve", "shown"), [(True, "Hello %s"), (False, "Hello {PAVIX_P1}")])
@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_placeholders_are_resolved_or_literalized(tmp_path, fmt, resolve, shown):
    unit = placeholders.project_data(Data("Hello %s"))
    document = BaseStructure(source_locale="en", target_locale=None, data={"u": unit})
    target = tmp_path / f"out.{fmt}"
    EXPORTERS[fmt](document, target, column_order=("source",), resolve_placeholders=resolve)
    if fmt == "csv":
        assert target.read_bytes() == f"source\r\n{shown}\r\n".encode()
    else:
        assert sheet_rows(target) == [["source"], [shown]]


def test_csv_without_units(tmp_path):
    empty = BaseStructure(source_locale="en", target_locale=None, data={})
    export_csv(empty, tmp_path / "with.csv")
    export_csv(empty, tmp_path / "without.csv", write_header=False)
    assert (tmp_path / "with.csv").read_bytes() == b"id,source,target,status,comment\r\n"
    assert (tmp_path / "without.csv").read_bytes() == b""


def header_only_sheet(path):
    package = zipfile.ZipFile(path)
    assert package.namelist() == [
        "[Content_Types].xml",
        "_rels/.rels",
        "xl/workbook.xml",
        "xl/_rels/workbook.xml.rels",
        "xl/worksheets/sheet1.xml",
    ]
    for name in package.namelist():
        assert package.read(name).startswith(
            b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><'
        )
    return package.read("xl/worksheets/sheet1.xml").decode()


def test_header_only_workbook(tmp_path):
    names = tuple(f"c{i}" for i in range(26)) + ("a<b&c>'\"", "ctl\x01")
    empty = BaseStructure(source_locale="en", target_locale=None, data={})
    export_xlsx(empty, tmp_path / "out.xlsx", column_order=names)
    sheet = header_only_sheet(tmp_path / "out.xlsx")
    assert '<c r="A1" t="inlineStr"><is><t>c0</t></is></c>' in sheet
    assert '<c r="AA1" t="inlineStr"><is><t>a&lt;b&amp;c&gt;\'"</t></is></c>' in sheet
    assert '<c r="AB1" t="inlineStr"><is><t>ctl_x0001_</t></is></c>' in sheet
    assert sheet_rows(tmp_path / "out.xlsx") == [list(names)]


def test_header_only_workbook_without_header(tmp_path):
    empty = BaseStructure(source_locale="en", target_locale=None, data={})
    export_xlsx(empty, tmp_path / "out.xlsx", write_header=False)
    sheet = header_only_sheet(tmp_path / "out.xlsx")
    root = etree.fromstring(sheet.encode())
    rows = root.findall(f"{MAIN}sheetData/{MAIN}row")
    assert len(rows) == 1 and len(rows[0]) == 0 and rows[0].get("r") == "1"


def test_xlsx_without_header_row(tmp_path):
    export_xlsx(tricky_document(), tmp_path / "out.xlsx", write_header=False)
    assert sheet_rows(tmp_path / "out.xlsx")[0][0] == "comma"


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_written_sheets_read_back_as_the_units(tmp_path, fmt):
    # Texts without line breaks other than LF: the readers' own rules apply to the rest.
    units = {
        "k1": Data("x, y", target='say "hi"', status=TranslationStatus.TRANSLATED),
        "k2": Data("Grüße\nzwei", target="ja", comments=[Comment("note")]),
        "k3": Data("untranslated"),
    }
    document = BaseStructure(source_locale="en", target_locale="de", data=units)
    target = tmp_path / f"out.{fmt}"
    EXPORTERS[fmt](document, target)
    reader = import_csv if fmt == "csv" else import_xlsx
    back = reader(str(target), "en", "de", progress=False)
    assert list(back.data) == list(units)
    for key, unit in units.items():
        got = back.data[key]
        assert (got.source, got.target or None, got.status) == (
            unit.source,
            unit.target,
            unit.status,
        )
        assert [c.context for c in got.comments] == [c.context for c in unit.comments]


class Items:
    """A unit stream that fails after its first unit and records that it was closed."""

    def __init__(self, pairs, fail_after=None):
        self._pairs = iter(pairs)
        self._count = 0
        self._fail_after = fail_after
        self.closed = 0

    def __iter__(self):
        return self

    def __next__(self):
        if self._fail_after is not None and self._count == self._fail_after:
            raise RuntimeError("stream broke")
        self._count += 1
        return next(self._pairs)

    def close(self):
        self.closed += 1


def streaming(items):
    return StreamingStructure(source_locale="en", target_locale=None, items=items)


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
@pytest.mark.parametrize(
    ("pairs", "fail_after", "error"),
    [
        ([("a", Data("1")), ("b", Data("2"))], 1, RuntimeError),
        ([("a", Data("1")), ("b", "not a unit")], None, TypeError),
        ([("a", Data("1")), (1, Data("2"))], None, TypeError),
        ([("a", Data("1")), ("b", Data("2"), "x")], None, TypeError),
        # Refused naming the unit and the output (tests/exporters/test_unencodable_units.py).
        ([("a", Data("1")), ("b", Data("lone \ud800"))], None, ValueError),
    ],
)
def test_failure_keeps_the_earlier_file(tmp_path, fmt, pairs, fail_after, error):
    target = tmp_path / f"out.{fmt}"
    target.write_bytes(b"old")
    items = Items(pairs, fail_after)
    with pytest.raises(error):
        EXPORTERS[fmt](streaming(items), target)
    assert target.read_bytes() == b"old"
    assert [p.name for p in tmp_path.iterdir()] == [target.name]
    assert items.closed >= 1


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_column_name_no_utf8_can_carry(tmp_path, fmt):
    target = tmp_path / f"out.{fmt}"
    with pytest.raises(UnicodeEncodeError):
        EXPORTERS[fmt](tricky_document(), target, column_order=("id", "lone \ud800"))
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_cell_over_the_sheet_limit(tmp_path, fmt):
    document = BaseStructure(source_locale="en", target_locale=None, data={"u": Data("x" * 32768)})
    if fmt == "csv":
        export_csv(document, tmp_path / "out.csv")  # a CSV cell has no limit
        with open(tmp_path / "out.csv", newline="", encoding="utf-8-sig") as written:
            rows = list(csv.reader(written))
        assert [row[1] for row in rows[1:]] == ["x" * 32768]
        return
    with pytest.raises(ValueError, match="XLSX cell B2 exceeds the 32767-character limit"):
        export_xlsx(document, tmp_path / "out.xlsx")
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("listed", [(), ("de",)])  # listed locales: units spooled first
@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_cancellation_while_reading_units(tmp_path, fmt, listed):
    target = tmp_path / f"out.{fmt}"
    target.write_bytes(b"old")
    reached = threading.Event()
    release = threading.Event()
    closed = []
    drawn_after_cancel = []

    def pairs():
        try:
            yield "a", Data("1")
            yield "b", Data("2")
            reached.set()
            release.wait(30)
            for number in range(10_000):
                drawn_after_cancel.append(number)
                yield f"late{number}", Data("3")
        finally:
            closed.append(True)

    async def run():
        document = streaming(pairs())
        document.target_locales = listed
        task = asyncio.ensure_future(ASYNC_EXPORTERS[fmt](document, target))
        await asyncio.get_running_loop().run_in_executor(None, reached.wait, 30)
        task.cancel()
        await asyncio.sleep(0)  # the task sets the worker's event on its next step
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(run())
    assert target.read_bytes() == b"old"
    assert [p.name for p in tmp_path.iterdir()] == [target.name]
    assert closed == [True]
    assert len(drawn_after_cancel) == 1  # stopped at the first unit it took after the cancel


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_async_twin_writes_what_the_blocking_one_does(tmp_path, fmt):
    asyncio.run(ASYNC_EXPORTERS[fmt](tricky_document(), tmp_path / f"a.{fmt}"))
    EXPORTERS[fmt](tricky_document(), tmp_path / f"b.{fmt}")
    if fmt == "csv":
        assert (tmp_path / "a.csv").read_bytes() == (tmp_path / "b.csv").read_bytes()
    else:
        assert sheet_rows(tmp_path / "a.xlsx") == sheet_rows(tmp_path / "b.xlsx")


BAD_ARGUMENTS = [
    ({"a": 1}, {}),
    (None, {"column_order": ["a"]}),
    (None, {"write_header": 1}),
    (None, {"include_id": 0}),
    (None, {"include_status": 1}),
    (None, {"include_comment": 1}),
    (None, {"include_target": 1}),
    (None, {"resolve_placeholders": 1}),
    (None, {"header_style": 3}),
    (None, {"source_column_name": None}),
    (None, {"target_column_name": b"t"}),
]


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
@pytest.mark.parametrize(("document", "options"), BAD_ARGUMENTS)
def test_argument_types_are_checked_before_any_work(tmp_path, fmt, document, options):
    document = tricky_document() if document is None else document
    with pytest.raises(TypeError):
        EXPORTERS[fmt](document, tmp_path / "out", **options)
    with pytest.raises(TypeError):
        ASYNC_EXPORTERS[fmt](document, tmp_path / "out", **options)  # no awaitable made
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
def test_unknown_header_style_creates_no_file(tmp_path, fmt):
    with pytest.raises(ValueError):
        EXPORTERS[fmt](tricky_document(), tmp_path / "out", header_style="fancy")
    assert list(tmp_path.iterdir()) == []


def test_exporters_are_bound_in_the_package():
    import pavix.exporters

    # The package's name is bound to the exporter of the format's module, under its own path.
    assert pavix.exporters.export_csv.__wrapped__ is csv_exporter.export_csv
    assert pavix.exporters.export_xlsx.__wrapped__.__module__ == "pavix.exporters.xlsx"


@pytest.mark.slow
def test_libreoffice_converts_the_workbook_to_csv(tmp_path):
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None:
        pytest.fail(
            "LibreOffice is missing: scripts/apt-packages.txt installs libreoffice-calc-nogui"
        )
    rows = [row for row in TRICKY_ROWS if "\r" not in row["source"]]
    document = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={row["id"]: TRICKY[row["id"]] for row in rows},
    )
    export_xlsx(document, tmp_path / "out.xlsx")
    profile = (tmp_path / "profile").as_uri()
    done = subprocess.run(
        [
            office,
            f"-env:UserInstallation={profile}",
            "--headless",
            "--convert-to",
            "csv:Text - txt - csv (StarCalc):44,34,76",
            "--outdir",
            str(tmp_path / "converted"),
            str(tmp_path / "out.xlsx"),
        ],
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert done.returncode == 0, done.stderr
    assert "Error" not in done.stderr, done.stderr
    text = (tmp_path / "converted" / "out.csv").read_text(encoding="utf-8")
    read = list(csv.reader(io.StringIO(text, newline="")))
    expected = [FIELDS] + [[row[name] for name in FIELDS] for row in rows]
    assert padded(read, len(FIELDS)) == expected
