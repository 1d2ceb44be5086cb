"""The interchange-file reader: units as stored, in file order, with the document metadata."""

import asyncio

import pytest
from bridge_probes import run

from pavix import _nativeformat as native
from pavix.data.structure import Data, TranslationStatus
from pavix.parsers import extractors
from pavix.parsers.pavix import PavixExtractor
from pavix.parsers.pavix import extraction as extraction_module

HEADER = dict(
    source_locale="en",
    target_locale="de",
    target_locales=["de", "fr"],
    format_version="0.1",
    export_origin="pavix-test",
    export_timestamp="2026-01-02T03:04:05Z",
    source_language="en-US",
    target_language=None,
    target_languages=["de-DE"],
    extensions={"input_format": "po", "note": "kept"},
)


def unit(n):
    return Data(f"source {n} %s", target=f"Ziel {n}", status=TranslationStatus.TRANSLATED)


def write_file(path, count, **header):
    writer = native.PavixWriter(str(path), **{**HEADER, **header})
    for n in range(count):
        writer.write(f"u{n}", unit(n))
    writer.close()
    return str(path)


@pytest.fixture
def file_of(tmp_path):
    return lambda count, **header: write_file(tmp_path / f"doc{count}.pavix", count, **header)


def metadata(extractor):
    return {name: getattr(extractor, name) for name in HEADER}


EXPECTED_METADATA = {
    **HEADER,
    "target_locales": ("de", "fr"),
    "target_languages": ("de-DE",),
}
INITIAL_METADATA = {
    "source_locale": "",
    "target_locale": None,
    "target_locales": (),
    "format_version": "0.1",
    "export_origin": "",
    "export_timestamp": "",
    "source_language": None,
    "target_language": None,
    "target_languages": (),
    "extensions": {},
}


def test_eager_construction_reads_the_document_block(file_of):
    extractor = PavixExtractor(file_of(3))
    assert metadata(extractor) == EXPECTED_METADATA
    assert extractor._reader is not None and not extractor._reader.closed


def test_lazy_construction_waits_for_the_first_pair(file_of):
    extractor = PavixExtractor(file_of(3, format_version="0.2"), eager=False)
    assert metadata(extractor) == INITIAL_METADATA and extractor._reader is None
    stream = extractor.extract()
    assert extractor._reader is None  # nothing opened before the first request
    unit_id, _ = next(stream)
    assert unit_id == "u0"
    assert extractor.format_version == "0.2" and extractor.target_locales == ("de", "fr")
    stream.close()


def test_units_come_out_as_stored_without_projection(file_of):
    pairs = list(PavixExtractor(file_of(3)).extract())
    # The printf placeholder stays text: no projection into inline codes.
    assert pairs == [(f"u{n}", unit(n)) for n in range(3)]
    assert all(data.tags is None for _, data in pairs)


@pytest.mark.parametrize(
    ("count", "sizes"),
    [(0, []), (1, [1]), (256, [256]), (600, [256, 256, 88]), (513, [256, 256, 1])],
)
def test_batches_are_the_readers_lists_of_256(file_of, count, sizes):
    extractor = PavixExtractor(file_of(count))
    batches = list(extractor.extract_batches())
    assert [len(batch) for batch in batches] == sizes
    assert [pair[0] for batch in batches for pair in batch] == [f"u{n}" for n in range(count)]
    assert extractor._reader.closed
    assert [pair[0] for pair in extractor.extract()] == [f"u{n}" for n in range(count)]


def test_an_empty_file_closes_its_reader_after_the_first_batch(file_of):
    extractor = PavixExtractor(file_of(0))
    assert list(extractor.extract()) == []
    assert extractor._reader.closed
    assert metadata(extractor) == EXPECTED_METADATA


def test_each_pass_reopens_the_file_and_copies_the_metadata_again(file_of):
    extractor = PavixExtractor(file_of(5))
    first_reader = extractor._reader
    assert len(list(extractor.extract())) == 5
    extractor.extensions["changed"] = True
    assert len(list(extractor.extract())) == 5
    assert extractor._reader is not first_reader and first_reader.closed
    assert "changed" not in extractor.extensions


def test_closing_a_pass_early_closes_the_reader(file_of):
    extractor = PavixExtractor(file_of(300))
    stream = extractor.extract()
    next(stream)
    stream.close()
    assert extractor._reader.closed
    assert list(stream) == []


def test_dropping_a_started_pass_closes_the_reader(file_of):
    extractor = PavixExtractor(file_of(300))
    stream = extractor.extract()
    next(stream)
    del stream
    assert extractor._reader.closed


def test_two_passes_share_one_reader_until_the_first_ends(file_of):
    extractor = PavixExtractor(file_of(600))
    first, second = extractor.extract(), extractor.extract()
    next(first)
    next(second)  # same open reader: it takes the next batch
    first.close()
    with pytest.raises(RuntimeError, match="Pavix reader is closed"):
        list(second)


@pytest.mark.parametrize("eager", [True, False])
def test_a_missing_file_fails_at_construction_or_first_request(tmp_path, eager):
    path = str(tmp_path / "missing.pavix")
    if eager:
        with pytest.raises(OSError):
            PavixExtractor(path)
        return
    extractor = PavixExtractor(path, eager=False)
    stream = extractor.extract()
    with pytest.raises(OSError):
        next(stream)
    assert list(stream) == []


def test_a_malformed_magic_line_is_a_value_error(tmp_path):
    path = tmp_path / "bad.pavix"
    path.write_text("@notpavix 1\n")
    with pytest.raises(ValueError, match="PVX"):
        PavixExtractor(str(path))


def test_a_broken_unit_block_fails_at_its_batch_after_the_earlier_pairs(file_of):
    path = file_of(300)
    with open(path, "a", encoding="utf-8") as stream:
        stream.write("this is no unit block\n")
    extractor = PavixExtractor(path)
    taken = []
    with pytest.raises(ValueError, match="PVX"):
        for pair in extractor.extract():
            taken.append(pair[0])
    assert taken == [f"u{n}" for n in range(300)]
    assert extractor._reader.closed


@pytest.mark.parametrize(
    ("arguments", "expected"),
    [((b"x.pavix",), "str object expected"), (("x.pavix", 1), "bool object expected")],
)
def test_arguments_of_the_wrong_kind(arguments, expected):
    path, *rest = arguments
    keywords = {"eager": rest[0]} if rest else {}
    with pytest.raises(TypeError, match=expected):
        PavixExtractor(path, **keywords)
    with pytest.raises(TypeError):
        PavixExtractor("x.pavix", True)  # eager is keyword-only


class FakeReader:
    """A reader that hands out metadata of the kinds a test chooses."""

    def __init__(self, **values):
        self.values = {
            "source_locale": "en",
            "target_locale": None,
            "target_locales": [],
            "format_version": "0.3",
            "export_origin": "",
            "export_timestamp": "",
            "source_language": None,
            "target_language": None,
            "target_languages": [],
            "extensions": {},
            "closed": False,
            **values,
        }
        self.batches = [[("a", Data("A"))], []]
        self.close_calls = 0
        self.sizes = []

    def __getattr__(self, name):
        return self.values[name]

    def read_batch(self, batch_size=256):
        self.sizes.append(batch_size)
        return self.batches.pop(0)

    def close(self):
        self.close_calls += 1
        self.values["closed"] = True


@pytest.mark.parametrize(
    ("field", "value", "expected"),
    [
        ("source_locale", None, "str object expected"),
        ("target_locale", 3, "str or None object expected"),
        ("target_locales", ("de",), "list object expected"),
        ("format_version", None, "str object expected"),
        ("export_origin", 1, "str object expected"),
        ("export_timestamp", b"", "str object expected"),
        ("source_language", 1, "str or None object expected"),
        ("target_language", 1, "str or None object expected"),
        ("target_languages", "de", "list object expected"),
        ("extensions", [], "dict object expected"),
        ("closed", 0, "bool object expected"),
    ],
)
def test_metadata_of_the_wrong_kind_is_a_type_error(monkeypatch, field, value, expected):
    extractor = PavixExtractor("unused.pavix", eager=False)
    if field == "closed":
        extractor._reader = FakeReader(closed=value)
    else:
        monkeypatch.setattr(extractor, "_open_reader", lambda: FakeReader(**{field: value}))
    with pytest.raises(TypeError, match=expected):
        next(extractor.extract())


def test_fields_set_before_a_metadata_failure_keep_their_values(monkeypatch):
    extractor = PavixExtractor("unused.pavix", eager=False)
    monkeypatch.setattr(
        extractor, "_open_reader", lambda: FakeReader(source_locale="fr", export_origin=None)
    )
    with pytest.raises(TypeError):
        extractor._ensure_reader()
    assert extractor.source_locale == "fr" and extractor.format_version == "0.3"
    assert extractor.export_timestamp == ""


def test_extensions_are_a_copy_and_batches_are_asked_in_256(monkeypatch):
    reader = FakeReader(extensions={"k": "v"})
    extractor = PavixExtractor("unused.pavix", eager=False)
    monkeypatch.setattr(extractor, "_open_reader", lambda: reader)
    assert list(extractor.extract()) == [("a", Data("A"))]
    assert reader.sizes == [256, 256] and reader.close_calls == 1
    assert extractor.extensions == {"k": "v"} and extractor.extensions is not reader.extensions


def test_a_batch_that_is_no_list_is_a_type_error_and_closes_the_reader(monkeypatch):
    reader = FakeReader()
    reader.batches = [(("a", Data("A")),)]
    extractor = PavixExtractor("unused.pavix", eager=False)
    monkeypatch.setattr(extractor, "_open_reader", lambda: reader)
    with pytest.raises(TypeError, match="list object expected"):
        list(extractor.extract_batches())
    assert reader.close_calls == 1


def test_the_batch_lists_are_handed_on_uncopied(monkeypatch):
    reader = FakeReader()
    first = reader.batches[0]
    extractor = PavixExtractor("unused.pavix", eager=False)
    monkeypatch.setattr(extractor, "_open_reader", lambda: reader)
    assert next(extractor.extract_batches()) is first


def test_async_extraction_gives_the_sync_units_in_order(file_of):
    path = file_of(1000)
    extractor = PavixExtractor(path, eager=False)
    bridge = extractor.extract_async()
    assert extractor._reader is None  # nothing read before the bridge starts

    async def consume():
        async with bridge:
            return [pair async for pair in bridge]

    assert run(consume()) == list(PavixExtractor(path).extract())
    assert extractor._reader.closed


def test_async_extraction_raises_after_the_pairs_before_a_failure(file_of):
    path = file_of(700)
    with open(path, "a", encoding="utf-8") as stream:
        stream.write("garbage\n")
    taken = []

    async def consume():
        async for pair in PavixExtractor(path, eager=False).extract_async():
            taken.append(pair)

    with pytest.raises(ValueError, match="PVX"):
        asyncio.run(asyncio.wait_for(consume(), 5))
    assert len(taken) == 700


def test_the_registry_serves_this_reader(file_of):
    assert extractors.pavix is PavixExtractor
    assert extractors.pavix(file_of(1)).source_locale == "en"
    assert extraction_module._NATIVE_BATCH_SIZE == extraction_module._ASYNC_BATCH_SIZE == 256
