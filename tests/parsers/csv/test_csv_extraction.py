"""The CSV reader: splitting as Python's csv module splits, the tabular rules on top, and
bounded cells."""

import asyncio
import csv
import io
import random
import subprocess
import sys
from pathlib import Path

import pytest
from pavix.pavixcore import tabular_rows

from pavix.importers import import_csv, stream_csv
from pavix.parsers.csv.extraction import CsvExtractor
from pavix.tabular import build_import_options

csv.field_size_limit(1 << 20)


def native_rows(path):
    reader = tabular_rows.csv_rows(str(path))
    rows = []
    while (row := reader.next_row()) is not None:
        rows.append(row)
    return rows


def oracle_rows(path):
    with open(path, encoding="utf-8-sig", newline="") as handle:
        return list(csv.reader(handle))


HOSTILE = [
    "a,b\r\nc,d\r\n",
    'x,"quoted, with comma","multi\r\nline\nand more"\n',
    '"doubled ""quotes"" here",plain"quote\n',
    '"closed"then text,next\n',
    "\n\nlonely\n\n",
    "trailing,\n,\n,,\n",
    "cr\ronly\rlines",
    '"",""\n',
    "\ufeffid,source\n1,x",
    "a\x00b,c\n",
    "ünïcödé,日本語,emoji 🙂\n",
    "no newline at end",
]


@pytest.mark.parametrize("text", HOSTILE)
def test_splitting_matches_the_csv_module(tmp_path, text):
    path = tmp_path / "sheet.csv"
    path.write_bytes(text.encode())
    assert native_rows(path) == oracle_rows(path)


def test_generated_sheets_match_the_csv_module(tmp_path):
    pieces = ["a", "b c", ",", '"', "\n", "\r\n", "\r", "ä", " ", '""', "x,y", ""]
    generator = random.Random(7)
    for round_index in range(200):
        rows = [
            [
                "".join(generator.choice(pieces) for _ in range(generator.randrange(4)))
                for _ in range(generator.randrange(1, 5))
            ]
            for _ in range(generator.randrange(1, 6))
        ]
        out = io.StringIO(newline="")
        csv.writer(out).writerows(rows)
        path = tmp_path / f"g{round_index}.csv"
        path.write_bytes(out.getvalue().encode())
        assert native_rows(path) == oracle_rows(path), out.getvalue()


def test_cell_limit_names_the_line(tmp_path):
    limit = 131072
    path = tmp_path / "big.csv"
    path.write_text("a\nb\n" + "x" * limit + "\n")
    assert native_rows(path)[2] == ["x" * limit]
    path.write_text("a\nb\n" + "é" * (limit + 1) + "\n")
    with pytest.raises(ValueError, match="line 3 .*131072"):
        native_rows(path)
    path.write_text('a\n"unterminated quote\n' + "more text\n" * 20000)
    with pytest.raises(ValueError, match="line 2 .*131072"):
        list(CsvExtractor(str(path)).extract())


@pytest.mark.parametrize("good_lines", [2, 5000, 20000, 400000])
@pytest.mark.parametrize("quoted", [False, True])
def test_invalid_utf8_comes_after_every_row_before_it(tmp_path, good_lines, quoted):
    path = tmp_path / "bad.csv"
    # Decoding fails where the reader reaches the bytes: every row before them is a unit,
    # whether the bytes stand in the read block of those rows or far behind them.
    good = b"fine\n" * good_lines
    bad = b'"two\nlines \xff"\n' if quoted else b"\xff\xfe broken\n"
    path.write_bytes(good + bad + b"after\n")
    options = build_import_options(header_mode="absent")
    sources = []
    with pytest.raises(ValueError) as raised:
        for _, data in CsvExtractor(str(path), options=options).extract():
            sources.append(data.source)
    assert sources == ["fine"] * good_lines
    position = len(good) + bad.index(b"\xff")
    line = good_lines + 1 + bad[: bad.index(b"\xff")].count(b"\n")
    assert f"not valid UTF-8 at byte {position} on line {line}:" in str(raised.value)
    # The oracle fails on the same bytes.
    with pytest.raises(UnicodeDecodeError) as decoding:
        path.read_bytes().decode("utf-8")
    assert decoding.value.start == position


def test_doubled_quotes_in_a_long_multibyte_cell_are_read_in_linear_time(tmp_path):
    # A guard against hanging, not a timing: each cell passes 131072 bytes well before its
    # 131072 characters, and a count of the whole cell at every doubled quote takes minutes
    # over these 8 MB where a linear read takes well under a second.
    cell = '"' + ('€""' * 60000) + '"'
    rows = 32
    path = tmp_path / "quotes.csv"
    path.write_text((cell + "\n") * rows, encoding="utf-8")
    script = (
        "import sys\n"
        "from pavix.pavixcore import tabular_rows\n"
        "reader = tabular_rows.csv_rows(sys.argv[1])\n"
        "count = 0\n"
        "while (row := reader.next_row()) is not None:\n"
        "    count, last = count + 1, row\n"
        "print(count, len(last[0]))\n"
    )
    done = subprocess.run(
        [sys.executable, "-c", script, str(path)],
        capture_output=True,
        text=True,
        timeout=60,
        check=True,
    )
    expected = oracle_rows(path)
    assert done.stdout.split() == [str(len(expected)), str(len(expected[-1][0]))]


@pytest.mark.parametrize("content", [b"", b"\xef\xbb\xbf"])
@pytest.mark.parametrize("mode", ["auto", "present", "absent"])
def test_empty_files(tmp_path, content, mode):
    path = tmp_path / "empty.csv"
    path.write_bytes(content)
    extractor = CsvExtractor(str(path), options=build_import_options(header_mode=mode))
    assert list(extractor.extract()) == []
    assert extractor.layout is None and extractor.target_locales == ()
    assert extractor.extract_targets() == {}


def test_header_required_but_first_line_empty(tmp_path):
    path = tmp_path / "s.csv"
    path.write_text("\nx,y\n")
    extractor = CsvExtractor(str(path), options=build_import_options(header_mode="present"))
    with pytest.raises(ValueError, match="^CSV header row is required but file is empty$"):
        list(extractor.extract())


def test_rows_indexes_and_metadata(tmp_path):
    path = tmp_path / "en-de.csv"
    path.write_text('en,de,fr\nHello,Hallo,Bonjour\n\n"multi\nline",Zeile,\n')
    extractor = CsvExtractor(str(path))
    assert (extractor.source_locale, extractor.target_locale) == ("en", "de")
    assert extractor.extensions == {"input_format": "csv"}
    units = list(extractor.extract())
    assert [unit_id for unit_id, _ in units] == ["csv:0", "csv:1", "csv:2"]
    assert units[1][1].source == "" and units[2][1].source == "multi\nline"
    assert units[0][1].target == "Hallo" and units[0][1].targets == {}
    assert extractor.target_locales == ("de",) and extractor.target_languages == ("de",)


def test_header_as_data_and_locales_from_the_header(tmp_path):
    path = tmp_path / "sheet.csv"
    path.write_text("en,de,fr\nHello,Hallo,Bonjour\n")
    extractor = CsvExtractor(str(path), options=build_import_options(include_header_as_data=True))
    units = list(extractor.extract())
    assert [(i, d.source) for i, d in units] == [("csv:0", "en"), ("csv:1", "Hello")]
    assert extractor.target_locale is None
    assert extractor.target_locales == ("de", "fr")
    assert units[1][1].targets["fr"].text == "Bonjour"


def test_locale_arguments_and_file_names(tmp_path):
    path = str(tmp_path / "en-de.csv")
    assert (CsvExtractor(path, "fr").source_locale, CsvExtractor(path, "fr").target_locale) == (
        "fr",
        None,
    )
    given = CsvExtractor(path, "", "it")
    assert (given.source_locale, given.target_locale) == ("en", "it")


def test_targets_per_locale(tmp_path):
    path = tmp_path / "sheet.csv"
    path.write_text("id,en,de,fr\na,Hello,Hallo,Bonjour\nb,Bye,Tschüss,\na,Hi,Hi de,Salut\n")
    extractor = CsvExtractor(str(path))
    targets = extractor.extract_targets()
    assert list(targets) == ["de", "fr"]
    assert list(targets["de"]) == ["a", "b"]
    assert targets["de"]["a"].target == "Hi de" and targets["fr"]["b"].target is None
    header_only = tmp_path / "head.csv"
    header_only.write_text("en,de,fr\n")
    assert CsvExtractor(str(header_only)).extract_targets() == {"de": {}, "fr": {}}


def test_argument_types(tmp_path):
    with pytest.raises(TypeError):
        CsvExtractor(tmp_path / "x.csv")
    with pytest.raises(TypeError):
        CsvExtractor("x.csv", None)
    with pytest.raises(TypeError):
        CsvExtractor("x.csv", "", 1)
    with pytest.raises(TypeError):
        CsvExtractor("x.csv", "", None, {"header_mode": "auto"})


def test_missing_file_fails_at_first_advance(tmp_path):
    extractor = CsvExtractor(str(tmp_path / "missing.csv"))
    bridge = extractor.extract_async()
    items = extractor.extract()
    with pytest.raises(FileNotFoundError):
        next(items)

    async def consume():
        return [item async for item in bridge]

    with pytest.raises(FileNotFoundError):
        asyncio.run(consume())


def test_import_functions_end_to_end(tmp_path):
    path = tmp_path / "sheet.csv"
    path.write_text("id,source,target,status,comment,note\nk1,Hello,Hallo,reviewed,c,n\n")
    document = import_csv(str(path), "en", "de", progress=False)
    assert document.target_locale == "de"
    unit = document.data["k1"]
    assert (unit.source, unit.target, unit.status.value) == ("Hello", "Hallo", "reviewed")
    assert unit.extensions == {"note": "n"}
    streamed = stream_csv(str(path), "en", "de")
    assert [(k, u.target) for k, u in streamed.items] == [("k1", "Hallo")]


def test_target_column_without_locale_is_kept(tmp_path):
    # A "target" column read with no target locale still reaches the units.
    path = tmp_path / "sheet.csv"
    path.write_text("source,target\nHello,Hallo\n")
    unit = import_csv(str(path), progress=False).data["csv:0"]
    assert unit.target == "Hallo"


def test_corpus_catalogues_through_po2csv(tmp_path, corpus):
    import polib

    for po_path in sorted((corpus / "po").glob("*.po"))[:3]:
        csv_path = tmp_path / (po_path.stem + ".csv")
        po2csv = Path(sys.executable).parent / "po2csv"
        subprocess.run([po2csv, po_path, csv_path], check=True, capture_output=True)
        rows = oracle_rows(csv_path)
        document = import_csv(
            str(csv_path),
            "en",
            "xx",
            progress=False,
            runtime_placeholders=False,
            inline_placeholders=False,
        )
        units = list(document.data.values())
        assert len(units) == len(rows) - 1
        pairs = [(unit.source, unit.target or "") for unit in units]
        assert pairs == [(row[1], row[2]) for row in rows[1:]]
        singular = {entry.msgid for entry in polib.pofile(str(po_path)) if entry.msgid}
        assert singular & {source for source, _ in pairs}


def test_asynchronous_import(tmp_path):
    from pavix.importers import import_csv_async

    path = tmp_path / "sheet.csv"
    path.write_text("id,source\n" + "".join(f"k{i},text {i}\n" for i in range(1000)))

    async def collect():
        return [unit_id async for unit_id, _ in import_csv_async(str(path), "en")]

    assert asyncio.run(collect()) == [f"k{i}" for i in range(1000)]
