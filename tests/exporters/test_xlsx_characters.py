"""What an XLSX workbook can hold, judged by a reader that is not ours: every text imported
and written back comes out of openpyxl as it went in, once openpyxl's own unescape has read
the _xHHHH_ escapes (characters XML cannot carry: C0 controls, U+FFFE, U+FFFF). And a row
whose cells name one column twice keeps the later cell, as openpyxl does."""

import csv
import zipfile

import openpyxl
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from openpyxl.utils.escape import unescape

from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_xlsx
from pavix.importers import import_csv, import_xlsx

PEER_WORKBOOK = "xlsx/gh-xlsxwriter/xlsxwriter__test__comparison__xlsx_files__shared_strings03.xlsx"

# Every character class, the ones XML cannot carry and the escape look-alikes included.
CHARACTERS = st.one_of(
    st.characters(blacklist_categories=("Cs",)),
    st.sampled_from(["\ufffe", "\uffff", "\x00", "\x01", "\x1f", "\x7f", "\x85", "\ufdd0"]),
    st.sampled_from(["\U0001f600", "\U0010ffff", "\u00e9", "&", "<", "]]>", '"']),
    st.sampled_from(["_x0041_", "_x005F_", "_xFFFE_", "_", "_x"]),
)
# A cell a CSV import keeps as written: something besides spaces, no line break to normalise.
TEXTS = (
    st.lists(CHARACTERS, min_size=1, max_size=12)
    .map("".join)
    .filter(
        lambda text: text.strip() and "\r" not in text and "\n" not in text and "\x00" not in text
    )
)


def peer_rows(path):
    """The rows of the first sheet of the workbook at ``path`` as openpyxl reads them."""
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        return list(book.active.iter_rows(values_only=True))
    finally:
        book.close()


def written_sources(path):
    """The source column of the workbook at ``path`` as openpyxl reads it, unescaped."""
    rows = peer_rows(path)
    column = rows[0].index("source")
    return [unescape(row[column] or "") for row in rows[1:]]


@settings(max_examples=25)
@given(texts=st.lists(TEXTS, min_size=1, max_size=40))
def test_imported_texts_come_out_of_openpyxl_as_they_went_in(tmp_path_factory, texts):
    folder = tmp_path_factory.mktemp("round")
    sheet = folder / "texts.en-de.csv"
    with open(sheet, "w", newline="", encoding="utf-8") as out:
        csv.writer(out).writerows([("id", "source"), *((f"u{i}", t) for i, t in enumerate(texts))])
    document = import_csv(str(sheet), progress=False, runtime_placeholders=False)
    assert [unit.source for unit in document.data.values()] == texts
    export_xlsx(document, folder / "out.xlsx")
    assert written_sources(folder / "out.xlsx") == texts


@pytest.mark.parametrize("text", ["a\ufffeb", "\uffff", "_xFFFE_\ufffe"])
def test_noncharacters_are_escaped_as_the_format_allows(tmp_path, text):
    sheet = tmp_path / "one.en-de.csv"
    sheet.write_text(f"id,source\nu,{text}\n", encoding="utf-8")
    export_xlsx(import_csv(str(sheet), progress=False), tmp_path / "out.xlsx")
    with zipfile.ZipFile(tmp_path / "out.xlsx") as package:
        xml = b"".join(package.read(name) for name in package.namelist() if name.endswith(".xml"))
    assert "\ufffe".encode() not in xml and "\uffff".encode() not in xml
    assert written_sources(tmp_path / "out.xlsx") == [text]


def test_peer_workbook_with_escaped_noncharacters_round_trips(corpus, tmp_path):
    path = corpus / "peers" / PEER_WORKBOOK
    if not path.exists():
        pytest.skip(f"{path} is not in the corpus")
    document = import_xlsx(str(path), progress=False, source_locale="en")
    sources = [unit.source for unit in document.data.values()]
    assert any(c in text for text in sources for c in "\ufffe\uffff")  # what the case is about
    export_xlsx(document, tmp_path / "out.xlsx")
    assert written_sources(tmp_path / "out.xlsx") == sources


def inline_cell(reference, text):
    return f'<c r="{reference}" t="inlineStr"><is><t>{text}</t></is></c>'


def one_sheet_workbook(path, rows_xml):
    namespace = "http://schemas.openxmlformats.org"
    relationships = f"{namespace}/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w") as package:
        package.writestr(
            "[Content_Types].xml",
            f'<Types xmlns="{namespace}/package/2006/content-types">'
            '<Default Extension="rels" '
            'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
        )
        package.writestr(
            "_rels/.rels",
            f'<Relationships xmlns="{namespace}/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{relationships}/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>',
        )
        package.writestr(
            "xl/workbook.xml",
            f'<workbook xmlns="{namespace}/spreadsheetml/2006/main" xmlns:r="{relationships}">'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        )
        package.writestr(
            "xl/_rels/workbook.xml.rels",
            f'<Relationships xmlns="{namespace}/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{relationships}/worksheet" '
            'Target="worksheets/sheet1.xml"/></Relationships>',
        )
        package.writestr(
            "xl/worksheets/sheet1.xml",
            f'<worksheet xmlns="{namespace}/spreadsheetml/2006/main"><sheetData>'
            f"{rows_xml}</sheetData></worksheet>",
        )


@pytest.mark.parametrize(
    "references",
    [("A2", "A1000000000000"), ("A2", "A2"), ("A2", "a7"), ("A2", "B2", "A2")],
)
def test_a_column_named_twice_keeps_the_later_cell(tmp_path, references):
    cells = "".join(inline_cell(reference, f"text{i}") for i, reference in enumerate(references))
    path = tmp_path / "twice.xlsx"
    one_sheet_workbook(
        path,
        f'<row r="1">{inline_cell("A1", "source")}{inline_cell("B1", "target")}</row>'
        f'<row r="2">{cells}</row>',
    )
    peer = peer_rows(path)
    later = f"text{len(references) - 1}"
    assert peer[1][0] == later  # the peer keeps the later cell of column A
    units = import_xlsx(str(path), progress=False, source_locale="en", target_locale="de").data
    (unit,) = units.values()
    assert unit.source == later
    # A cell of another column is its own, wherever it stands.
    assert unit.target == ("text1" if "B2" in references else None)


LIMIT = 32767


@pytest.mark.parametrize(
    ("text", "fits"),
    [
        ("a" * LIMIT, True),
        ("a" * (LIMIT + 1), False),
        ("\U0001f600" * LIMIT, True),  # one character each, four bytes
        ("\U0001f600" * (LIMIT + 1), False),
        # Escaped for the sheet, a control character is seven characters ("_x0001_"), and a
        # text spelling an escape gets one more ("_x005F_x0041_"): the limit counts the text.
        ("\x01" * 4682, True),
        ("\x01" * LIMIT, True),
        ("\x01" * (LIMIT + 1), False),
        (("_x0041_" * 2600)[:18200], True),
        ("_x0041_" * (LIMIT // 7) + "ab", False),
    ],
)
def test_cell_limit_counts_the_text_not_its_escapes(tmp_path, text, fits):
    # A row beside it, so that the long row is written between two rows of its sheet.
    document = BaseStructure(
        "en",
        "de",
        {"before": Data("a b", "c"), "long": Data(text, "x\x02 "), "after": Data("d", "e")},
    )
    path = tmp_path / "out.xlsx"
    path.write_bytes(b"previous")
    if not fits:
        with pytest.raises(ValueError, match=f"XLSX cell B3 exceeds the {LIMIT}-character limit"):
            export_xlsx(document, path)
        assert path.read_bytes() == b"previous"
        return
    export_xlsx(document, path)
    rows = peer_rows(path)
    assert rows[0] == ("id", "source", "target", "status", "comment")
    assert [tuple(unescape(cell) if cell else cell for cell in row[:3]) for row in rows[1:]] == [
        ("before", "a b", "c"),
        ("long", text, "x\x02 "),
        ("after", "d", "e"),
    ]
    # And the reader takes back what the writer wrote.
    read = import_xlsx(str(path), progress=False, runtime_placeholders=False)
    assert [unit.source for unit in read.data.values()] == ["a b", text, "d"]
