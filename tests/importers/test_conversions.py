"""TMX to TMX, XLIFF and CSV, and sheets to XLIFF, from file to file."""

import os
import subprocess
import time

import pytest
from importer_doubles import SheetReader
from tmx_documents import numbered, write_tmx

from pavix import importers
from pavix.data.structure import ConversionStats


@pytest.fixture
def writers(monkeypatch):
    """The TMX, XLIFF and CSV writers replaced by doubles that record what they were given."""
    seen = []

    def writer(name):
        def write(document, target_path):
            # What a writer building its header can know: the metadata before the first row.
            entry = {
                "name": name,
                "target_locales": tuple(getattr(document, "target_locales", ())),
                "target_locale": getattr(document, "target_locale", None),
                "document": document,
            }
            if not isinstance(document, dict) and hasattr(document, "items"):
                entry["units"] = [unit_id for unit_id, _ in document.items]
            seen.append(entry)
            with open(target_path, "w", encoding="utf-8") as output:
                output.write(f"{name}\n")

        return write

    for name in ("export_csv", "export_tmx", "export_xliff", "export_xliff_targets"):
        home = name.split("_")[1]
        monkeypatch.setattr(f"pavix._formats.{home}.writer.{name}", writer(name))
    return seen


def test_tmx_to_xliff_through_the_native_converter(bridge, corpus, tmp_path, writers):
    source = str(corpus / "tmx" / "glib20.pl.tmx")
    target = tmp_path / "out.xlf"
    # A TMX header names no target language; given one, the native converter writes XLIFF.
    called = time.perf_counter()
    stats = importers.convert_tmx_to_xliff(source, str(target), target_language="pl")
    call_span = time.perf_counter() - called
    assert writers == []  # converted natively
    assert isinstance(stats, ConversionStats)
    assert stats.units_read == stats.units_written
    assert (stats.input_bytes, stats.output_bytes) == (
        os.path.getsize(source),
        os.path.getsize(target),
    )
    # The conversion's own time lies within the call.
    assert 0 < stats.seconds <= call_span
    subprocess.run(["xmllint", "--noout", str(target)], check=True)

    from translate.storage import xliff

    store = xliff.xlifffile.parsefile(str(target))
    units = [unit for unit in store.units if not unit.isheader()]
    assert len(units) == stats.units_read
    document = importers.import_tmx(
        source, progress=False, runtime_placeholders=False, inline_placeholders=False
    )

    # The output does not ask for preserved white space, so translate-toolkit collapses it.
    def collapsed(text):
        return " ".join(text.split())

    assert [(collapsed(u.source), collapsed(u.target)) for u in units] == [
        (collapsed(data.source), collapsed(data.targets["pl"].text))
        for data in document.data.values()
    ]


def test_tmx_to_xliff_without_a_target_language_falls_back_knowing_the_locales(
    bridge, corpus, tmp_path, writers
):
    source = str(corpus / "tmx" / "glib20.pl.tmx")
    stats = importers.convert_tmx_to_xliff(source, str(tmp_path / "out.xlf"))
    (written,) = writers
    assert (written["name"], written["target_locales"]) == ("export_xliff", ("pl",))
    assert stats.units_read == len(written["units"]) > 1000


def test_tmx_to_tmx_natively_counts_units_and_bytes(bridge, tmp_path, writers):
    source = write_tmx(tmp_path / "in.tmx", numbered(5))
    target = tmp_path / "out.tmx"
    stats = importers.convert_tmx_to_tmx(source, str(target))
    assert (stats.units_read, stats.units_written) == (5, 5)
    assert stats.output_bytes == os.path.getsize(target) > 0
    assert writers == []


def test_tmx_to_csv_never_asks_the_native_converter_and_the_writer_sees_the_locales(
    bridge, tmp_path, writers
):
    source = write_tmx(tmp_path / "in.tmx", numbered(4, langs=("de", "fr")))
    target = tmp_path / "out.csv"
    calls_before = list(bridge.calls)
    stats = importers.convert_tmx_to_csv(source, str(target))
    assert [c for c in bridge.calls[len(calls_before) :] if c[0].startswith("convert_")] == []
    (written,) = writers
    assert written["name"] == "export_csv"
    assert written["target_locales"] == ("de", "fr")  # known before the first row
    assert written["units"] == ["id0", "id1", "id2", "id3"]
    assert (stats.units_read, stats.units_written) == (4, 4)
    assert stats.output_bytes == os.path.getsize(target)


def test_a_declined_native_conversion_falls_back_to_the_writer(
    bridge, tmp_path, writers, monkeypatch
):
    # The conversion has checked its arguments: the native converter checks none again.
    monkeypatch.setattr(bridge, "convert_checked_by_caller", lambda *args, **kwargs: None)
    source = write_tmx(tmp_path / "in.tmx", numbered(3))
    stats = importers.convert_tmx_to_tmx(source, str(tmp_path / "out.tmx"))
    assert [w["name"] for w in writers] == ["export_tmx"]
    assert (stats.units_read, stats.units_written) == (3, 3)


def test_a_fallback_writer_that_writes_nothing_reports_zero_bytes(bridge, tmp_path, monkeypatch):
    monkeypatch.setattr("pavix._formats.csv.writer.export_csv", lambda document, path: None)
    source = write_tmx(tmp_path / "in.tmx", [])
    stats = importers.convert_tmx_to_csv(source, str(tmp_path / "out.csv"))
    assert (stats.units_read, stats.output_bytes) == (0, 0)


def test_a_source_that_is_not_tmx_fails_the_fallback_root_check(bridge, tmp_path, writers):
    source = tmp_path / "in.tmx"
    source.write_text("<xliff/>")
    with pytest.raises(ValueError, match="^Expected TMX XML root"):
        importers.convert_tmx_to_csv(str(source), str(tmp_path / "out.csv"))


@pytest.fixture
def sheets(fake_module, monkeypatch):
    SheetReader.instances.clear()
    monkeypatch.setattr(
        "pavix.tabular.build_import_options", lambda **choices: choices, raising=False
    )
    fake_module("pavix._formats.csv.reader", CsvExtractor=SheetReader)
    fake_module("pavix._formats.xlsx.reader", XlsxExtractor=SheetReader)
    split = []

    def split_targets(document):
        split.append(document)
        return {locale: f"doc-{locale}" for locale in document.target_locales}

    fake_module("pavix.data.targets", split_targets=split_targets)
    return split


@pytest.mark.parametrize(
    "convert", [importers.convert_csv_to_xliff, importers.convert_xlsx_to_xliff]
)
@pytest.mark.parametrize(
    ("target_locale", "writer"), [(None, "export_xliff_targets"), ("de", "export_xliff")]
)
def test_a_sheet_becomes_one_xliff_file(
    sheets, writers, tmp_path, bars, convert, target_locale, writer
):
    assert convert("in.csv", str(tmp_path / "out.xlf"), target_locale=target_locale) is None
    assert [w["name"] for w in writers] == [writer]
    if writer == "export_xliff_targets":
        assert writers[0]["document"] == {"de": "doc-de", "fr": "doc-fr"}
    assert len(bars) == 1  # the import's bar, on by default


def test_a_sheet_without_target_locales_is_written_whole(sheets, writers, tmp_path, monkeypatch):
    monkeypatch.setattr(SheetReader, "_read_header", lambda self: None)
    importers.convert_csv_to_xliff("in.csv", str(tmp_path / "out.xlf"), progress=False)
    assert [w["name"] for w in writers] == ["export_xliff"]
    assert sheets == []
