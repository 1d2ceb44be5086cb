"""CSV regeneration: translations put into the target columns of the original sheet, rows
matched by the import's own ids. Python's csv module is the oracle."""

import asyncio
import csv
import io
import logging
import threading

import polib
import pytest

import pavix.parse
import pavix.parse.write.regen as regen
from pavix._formats._shared.sheet_regen import target_columns_for_layout
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.io.atomic import AsyncExportCancelled
from pavix.tabular import build_import_options, resolve_tabular_layout


def _read(path, **options):
    return pavix.parse.csv(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False, **options
    )


def _rows(path):
    with open(path, encoding="utf-8-sig", newline="") as stream:
        return list(csv.reader(stream))


def test_corpus_sheet_round_trip(corpus, tmp_path):
    original = tmp_path / "pl.csv"
    with open(original, "w", encoding="utf-8", newline="") as stream:
        writer = csv.writer(stream, lineterminator="\n")
        writer.writerow(["key", "en", "pl", "note"])
        for number, entry in enumerate(polib.pofile(str(corpus / "po" / "glib20.pl.po"))):
            if entry.msgid and not entry.msgid_plural:
                writer.writerow([f"k{number}", entry.msgid, "", f"n{number}"])
    document = _read(original, id_column="key")
    filled = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        if number % 2:
            unit.target = f"«{unit.source}»"
            filled[unit_id] = unit.target

    regen.csv(document, original, tmp_path / "out.csv", id_column="key")

    before, after = _rows(original), _rows(tmp_path / "out.csv")
    assert len(before) == len(after) and after[0] == before[0]
    for old, new in zip(before[1:], after[1:], strict=True):
        assert new == [old[0], old[1], filled.get(old[0], old[2]), old[3]]
    raw = (tmp_path / "out.csv").read_bytes()
    assert raw.count(b"\r\n") == raw.count(b"\n") - sum(
        cell.count("\n") for row in after for cell in row
    )
    again = _read(tmp_path / "out.csv", id_column="key")
    assert {key: again.data[key].target for key in filled} == filled


def test_row_rules(tmp_path):
    original = tmp_path / "in.csv"
    original.write_bytes(
        "\ufeffid,en,pl,extra\r\n"
        'a,"quoted",old,x\n'
        "b,short\r"
        "c,kept,keep,y,z\n"
        "\n"
        'd,"two\nlines",,\n'.encode()
    )
    units = {
        "a": Data("quoted", target=""),
        "b": Data("short", target="B"),
        "csv:3": Data("", target="blank"),
        "d": Data("two\nlines", target='say "hi"'),
    }
    regen.csv(BaseStructure("en", "pl", units), original, tmp_path / "out.csv")
    assert (tmp_path / "out.csv").read_bytes() == (
        b"id,en,pl,extra\r\n"
        b"a,quoted,,x\r\n"
        b"b,short,B\r\n"
        b"c,kept,keep,y,z\r\n"
        b",,blank\r\n"
        b'd,"two\nlines","say ""hi""",\r\n'
    )


@pytest.mark.parametrize(
    "header, requested, document_locale, expected",
    [
        (["en", "pt-BR", "pt-PT"], "pt", None, ()),
        (["en", "pt-BR", "pt-PT", "target"], "pt", None, (("pt", 3),)),
        (["en", "de-DE"], "de_at", None, (("de_at", 1),)),
        (["en", "pt", "pt-BR"], "PT", None, (("PT", 1),)),
        (["en", "de"], "ja", None, ()),
        (["en", "de", "fr"], None, "es", ((("de", 1)), ("fr", 2))),
        (["en", "de", "fr"], None, "fr", (("fr", 2),)),
    ],
)
def test_target_columns(header, requested, document_locale, expected):
    options = build_import_options()
    layout = resolve_tabular_layout(header, len(header), options, "en", None, "csv")
    document = BaseStructure("en", document_locale, {})
    assert target_columns_for_layout(document, layout, requested) == expected


def test_several_target_columns_each_from_its_locale(tmp_path):
    original = tmp_path / "in.csv"
    original.write_text("id,en,de,fr\r\na,Hi,,\r\n", encoding="utf-8")
    targets = {"de": TargetData(text="Hallo"), "fr": TargetData(text="Salut")}
    document = BaseStructure("en", None, {"a": Data("Hi", targets=targets)})
    regen.csv(document, original, tmp_path / "out.csv")
    assert _rows(tmp_path / "out.csv") == [["id", "en", "de", "fr"], ["a", "Hi", "Hallo", "Salut"]]


@pytest.mark.parametrize(
    "text, options, rows, expected",
    [
        ("", {}, 0, b""),
        ("id,en,pl\n", {}, 0, b"id,en,pl\r\n"),
        ("Hi,x\n", {"header_mode": "absent", "target_column": "B"}, 1, b"Hi,zero\r\n"),
        ("en,pl\nHi,x\n", {"include_header_as_data": True}, 2, b"en,zero\r\nHi,one\r\n"),
        ("en,pl\nHi,x\n", {}, 1, b"en,pl\r\nHi,zero\r\n"),
    ],
)
def test_header_handling(tmp_path, text, options, rows, expected):
    original = tmp_path / "in.csv"
    original.write_text(text, encoding="utf-8")
    # A translated unit for each data row of the file: csv:0, csv:1.
    texts = ["zero", "one"][:rows]
    units = {f"csv:{row}": Data("?", target=value) for row, value in enumerate(texts)}
    regen.csv(BaseStructure("en", "pl", units), original, tmp_path / "out.csv", **options)
    assert (tmp_path / "out.csv").read_bytes() == expected


def test_bad_option_fails_before_any_file(tmp_path):
    with pytest.raises(ValueError):
        regen.csv(BaseStructure("en", "pl", {}), tmp_path / "missing.csv", tmp_path / "o.csv",
                  header_mode="sideways")  # fmt: skip
    assert not (tmp_path / "o.csv").exists()


def test_async_twin(tmp_path):
    original = tmp_path / "in.csv"
    original.write_text("id,en,pl\na,Hi,\n", encoding="utf-8")
    document = BaseStructure("en", "pl", {"a": Data("Hi", target="Cześć")})
    asyncio.run(regen.csv_async(document, original, tmp_path / "out.csv"))
    assert list(csv.reader(io.StringIO((tmp_path / "out.csv").read_text("utf-8"))))[1] == [
        "a",
        "Hi",
        "Cześć",
    ]


def test_source_locale_argument_steers_the_layout(tmp_path):
    original = tmp_path / "in.csv"
    original.write_text("id,de,pl\r\na,,Cześć\r\n", encoding="utf-8")
    document = BaseStructure("en", None, {"a": Data("Cześć", target="Hallo")})
    regen.csv(document, original, tmp_path / "out.csv", source_locale="pl")
    assert _rows(tmp_path / "out.csv")[1] == ["a", "Hallo", "Cześć"]


def test_target_locale_argument_picks_one_column(tmp_path):
    original = tmp_path / "in.csv"
    original.write_text("id,en,de,fr\r\na,Hi,,\r\n", encoding="utf-8")
    targets = {
        "de": TargetData(text="Hallo"),
        "fr": TargetData(text="Salut (fr)"),
        "fr_CA": TargetData(text="Salut (fr_CA)"),
    }
    document = BaseStructure("en", None, {"a": Data("Hi", targets=targets)})
    # The fr column, filled with the text of the locale as the caller spelled it.
    regen.csv(document, original, tmp_path / "out.csv", target_locale="fr_CA")
    assert _rows(tmp_path / "out.csv")[1] == ["a", "Hi", "", "Salut (fr_CA)"]


def _csv_bytes(rows):
    text = io.StringIO()
    csv.writer(text, lineterminator="\r\n").writerows(rows)
    return text.getvalue().encode("utf-8")


def test_records_are_quoted_as_the_csv_module_quotes_them(tmp_path):
    rows = [
        ["id", "en", "pl"],
        ["a", "x,y", 'q"q'],
        ["b", "line\rbreak", "tab\tand space "],
        [""],
        [""],
        [],
        ["c", "\x00nul", ""],
        ["d", "plain", "old"],
    ]
    original = tmp_path / "in.csv"
    with open(original, "w", encoding="utf-8", newline="") as stream:
        csv.writer(stream, lineterminator="\r\n").writerows(rows)
    units = {
        "c": Data("\x00nul", target='say "a,b"\r\n'),
        "d": Data("plain", target="zwykły"),
        "csv:2": Data("", target=""),  # the record of one empty cell, id by its row number
    }
    regen.csv(BaseStructure("en", "pl", units), original, tmp_path / "out.csv")
    expected = [
        *rows[:3],
        ["", "", ""],
        [""],
        [],
        ["c", "\x00nul", 'say "a,b"\r\n'],
        ["d", "plain", "zwykły"],
    ]
    assert (tmp_path / "out.csv").read_bytes() == _csv_bytes(expected)


def _streamed(units, cancel_after=None, read=None):
    def items():
        for number, item in enumerate(units):
            if number == cancel_after:
                event.set()
            if read is not None:
                read.append(item[0])
            yield item

    event = threading.Event()
    return StreamingStructure("en", "pl", items()), event


def test_streamed_rows_are_keyed_across_batches(tmp_path, caplog):
    count = 1300  # more rows than one batch of the rewrite holds
    original = tmp_path / "in.csv"
    original.write_text("en,pl\n" + "".join(f"s{n},\n" for n in range(count)), encoding="utf-8")
    units = [
        (f"csv:{n}", Data(f"s{n}", target=f"t{n}" if n % 3 == 0 else None)) for n in range(count)
    ]
    document, _event = _streamed(units)
    with caplog.at_level(logging.INFO, logger="pavix.exporters.regen"):
        regen.csv(document, original, tmp_path / "out.csv")
    expected = [["en", "pl"], *([f"s{n}", f"t{n}" if n % 3 == 0 else ""] for n in range(count))]
    assert _rows(tmp_path / "out.csv") == expected
    assert (
        f"CSV regeneration: {len(range(0, count, 3))} units applied, 0 keys never met"
        in caplog.text
    )


def test_cancellation_is_tested_while_rows_are_written(tmp_path):
    from pavix._formats.csv.regen import _regen_csv
    from pavix.tabular import build_import_options

    count = 2000
    original = tmp_path / "in.csv"
    original.write_text("en,pl\n" + "".join(f"s{n},\n" for n in range(count)), encoding="utf-8")
    # The event is set while the first batch asks for its units; the run stops before it has
    # read the whole stream.
    read = []
    document, event = _streamed(
        [(f"csv:{n}", Data(f"s{n}", target="t")) for n in range(count)], cancel_after=10, read=read
    )
    with pytest.raises(AsyncExportCancelled):
        _regen_csv(
            document,
            original,
            tmp_path / "out.csv",
            target_locale=None,
            source_locale="",
            options=build_import_options(),
            resolve_placeholders=True,
            cancellation=event,
        )
    assert not (tmp_path / "out.csv").exists()
    assert 10 < len(read) < count
