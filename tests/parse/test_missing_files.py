"""A file that is not there: every reader raises FileNotFoundError naming it, whether the
whole document is read, streamed, or read by the readers underneath."""

import asyncio

import pytest
from pavix._nativeformat import PoReader

import pavix
from pavix.parsers.csv.extraction import CsvExtractor
from pavix.parsers.po.extraction import PoExtractor
from pavix.parsers.xlsx.extraction import XlsxExtractor

FORMATS = {
    "csv": "csv",
    "csv_targets": "csv",
    "docx": "docx",
    "html": "html",
    "idml": "idml",
    "json_i18n": "json",
    "pavix": "pavix",
    "pavix_json": "json",
    "po": "po",
    "po_targets": "po",
    "pptx": "pptx",
    "tmx": "tmx",
    "tmx_parallel": "tmx",
    "xliff": "xliff",
    "xlsx": "xlsx",
    "xlsx_targets": "xlsx",
}
STREAMED = [name for name in FORMATS if name in pavix.stream.__all__]


def _drain(result):
    """Reads whatever a call returned to its end: a document, a stream or an iterator."""
    items = getattr(result, "items", result)
    if hasattr(items, "__aiter__"):

        async def consume():
            return [item async for item in items]

        return asyncio.run(consume())
    if hasattr(items, "__iter__") and not isinstance(items, dict | str):
        return list(items)
    return result


def _assert_names(raised, path):
    assert isinstance(raised.value, FileNotFoundError), repr(raised.value)
    assert raised.value.filename == str(path)


@pytest.mark.parametrize("name", list(FORMATS))
def test_whole_document_readers(tmp_path, name):
    path = tmp_path / f"missing.{FORMATS[name]}"
    arguments = (str(path), {"de": str(path)}) if name == "po_targets" else (str(path),)
    with pytest.raises(OSError) as raised:
        _drain(getattr(pavix.parse, name)(*arguments))
    _assert_names(raised, path)


@pytest.mark.parametrize("name", STREAMED)
def test_streaming_readers(tmp_path, name):
    path = tmp_path / f"missing.{FORMATS[name]}"
    with pytest.raises(OSError) as raised:
        _drain(getattr(pavix.stream, name)(str(path)))
    _assert_names(raised, path)


@pytest.mark.parametrize(
    ("suffix", "read"),
    [
        ("po", lambda path: PoReader(path)),
        ("po", lambda path: list(PoExtractor(path).extract())),
        ("csv", lambda path: list(CsvExtractor(path).extract())),
        ("xlsx", lambda path: list(XlsxExtractor(path).extract())),
    ],
    ids=["native PO reader", "PO extractor", "CSV extractor", "XLSX extractor"],
)
def test_readers_underneath(tmp_path, suffix, read):
    path = tmp_path / f"missing.{suffix}"
    with pytest.raises(OSError) as raised:
        read(str(path))
    _assert_names(raised, path)
