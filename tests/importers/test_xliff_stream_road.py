"""stream_xliff builds a batch of units the native reader can build in one native pass and
hands a batch holding a unit for the full unit parser to the unit stream; the asynchronous
imports take the same road. All must give what the unit-by-unit reader and the eager import
give: the same pairs in the same order, the same metadata and errors, wherever the reader's
batches of 256 records end (a gettext plural root is completed by a form of a later batch)."""

import asyncio
import os
from pathlib import Path

import pytest
from named_failures import named
from pavix._nativeformat import Reader
from pavix.pavixcore import tmx as tmx_engine
from pavix.pavixcore import xliff as xliff_engine
from test_native_road import DEFAULTS
from test_native_road import DOCUMENT_FIELDS as METADATA
from test_native_road import SETTINGS as NATIVE_ROAD_SETTINGS
from test_standard_attributes_fast_path import PLURAL_FILE
from test_tmx_stream_road import COMPLEX_UNIT, SIMPLE_UNIT, tmx_file, tmx_files

from pavix._formats.xliff import importing as _xliff
from pavix._reading.projection import _projection_options
from pavix.importers import (
    import_tmx_async,
    import_xliff,
    import_xliff_async,
    stream_tmx,
    stream_xliff,
)
from pavix.parsers.xliff.extraction import XliffExtractor

REPO = Path(__file__).resolve().parents[2]


def form(unit_id, source, note):
    return (
        f'<trans-unit id="{unit_id}"><source>{source}</source>'
        f'<target state="translated">{source.upper()}</target>{note}</trans-unit>\n'
    )


def group(group_id, forms):
    return f'<group id="{group_id}" restype="x-gettext-plurals">{"".join(forms)}</group>\n'


def plural_file(tmp_path, plain_units, note=""):
    """``plain_units`` plain units, then three plural messages (placeholders in every form,
    so that the projection replaces each form by a new unit): a group whose ids name it,
    forms by bracketed ids alone, and a group whose ids do not name it. ``note`` goes into
    every form (a note makes the full unit parser read the unit)."""
    units = [form(f"p{i}", f"plain {i}", "") for i in range(plain_units)]
    units.append(
        group(
            "g",
            [form(f"g[{i}]", s, note) for i, s in enumerate(("%d file", "%d files", "%d filez"))],
        )
    )
    units += [form("dir[0]", "%d dir", note), form("dir[1]", "%d dirs", note)]
    units.append(group("named", [form("one", "%d cat", note), form("other", "%d cats", note)]))
    path = tmp_path / f"plurals{plain_units}{'noted' if note else ''}.xlf"
    path.write_text(PLURAL_FILE.format(units="".join(units)), encoding="utf-8")
    return path


def streamed(path, **settings):
    document = stream_xliff(str(path), **settings)
    units = dict(document.items)  # the units as handed out, held by the consumer
    _xliff._collapse_single_target(units, document.target_locale)
    return units


def extracted(path, **settings):
    reader = XliffExtractor(str(path))
    units = dict(reader.extract(**settings))
    _xliff._collapse_single_target(units, reader.target_locale)
    return units


def plural_units(units):
    return {unit_id: unit for unit_id, unit in units.items() if not unit_id.startswith("p")}


# The first batch ends after the root of "named" (250), of "dir" (252) or of "g" (255), or
# between the second and third forms of "g" (254).
BOUNDARIES = [250, 252, 254, 255]
SETTINGS = {name: NATIVE_ROAD_SETTINGS[name] for name in ("defaults", "xliff tags")}


@pytest.mark.parametrize("setting", list(SETTINGS))
@pytest.mark.parametrize("plain_units", BOUNDARIES)
@pytest.mark.parametrize("read", [streamed, extracted])
def test_a_root_handed_out_in_an_earlier_batch_is_completed(tmp_path, read, plain_units, setting):
    path = plural_file(tmp_path, plain_units)
    expected = import_xliff(str(path), progress=False, **SETTINGS[setting]).data
    got = read(path, **SETTINGS[setting])
    assert list(got) == list(expected)
    assert got == expected
    assert got["g[0]"].plural.variant == "%d files"
    assert got["g[0]"].extensions["po_msgid_plural"] == "%d files"


@pytest.mark.parametrize("plain_units", BOUNDARIES)
def test_a_root_read_by_the_full_unit_parser_is_completed(tmp_path, plain_units):
    note = "<note>kept</note>"
    expected = plural_units(streamed(plural_file(tmp_path, 3, note)))
    got = plural_units(streamed(plural_file(tmp_path, plain_units, note)))
    assert got == expected
    assert got["g[0]"].plural.variant == "%d files"
    assert got["dir[0]"].plural.variant == "%d dirs"


# The stream against the unit-by-unit reader and the eager import, on every XLIFF file.

STREAM_SETTINGS = {**NATIVE_ROAD_SETTINGS, "unknown syntax": {"placeholder_syntaxes": ["python"]}}

NOTED_FORM = '<trans-unit id="c1"><source>Press %d</source><note>kept</note></trans-unit>\n'


@pytest.fixture
def mixed_xliff(tmp_path):
    """Batches of 256 records: the first and third built natively, the second (a unit with
    a note) by the full unit parser; plural messages straddle both road changes."""
    units = [form(f"p{i}", f"plain %s {i}", "") for i in range(600)]
    units[255] = form("a[0]", "%d apple", "")
    units[256] = form("a[1]", "%d apples", "")
    units[280] = NOTED_FORM
    units[511] = form("b[0]", "%d bean", "")
    units[512] = form("b[1]", "%d beans", "")
    path = tmp_path / "mixed.xlf"
    path.write_text(PLURAL_FILE.format(units="".join(units)), encoding="utf-8")
    return path


SEGMENT_STATES = ["", ' state="initial"', ' state="translated"', ' state="final"']


@pytest.fixture
def segments_xliff(tmp_path):
    """XLIFF 2 segments with and without a state and a target: one without a state is new."""
    units = "".join(
        f'<unit id="u{i}"><segment{SEGMENT_STATES[i % 4]}><source>Copy %s {i}</source>'
        + (f"<target>Kopie %s {i}</target>" if i % 3 else "")
        + "</segment></unit>"
        for i in range(12)
    )
    path = tmp_path / "segments.xlf"
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="2.0" '
        'xmlns="urn:oasis:names:tc:xliff:document:2.0" srcLang="en" trgLang="de">'
        f'<file id="f">{units}</file></xliff>',
        encoding="utf-8",
    )
    return path


def xliff_files(corpus, *made):
    local = sorted(p for p in (REPO / "tests").rglob("*") if p.suffix in (".xlf", ".xliff"))
    return [*made, *local, *sorted((corpus / "xliff").glob("*.xlf"))]


def outcome(read, beneath=None):
    """(pairs, metadata, None) of a read, or (pairs handed out, None, error) when it fails;
    the failure of a road beneath the public functions as they raise it, naming the file
    ``beneath`` that road read."""
    pairs = []
    try:
        items, metadata = read()
        for pair in items:
            pairs.append(pair)
    except (ValueError, TypeError) as error:
        if beneath is not None:
            named(error, beneath)
        return pairs, None, (type(error), str(error), getattr(error, "__notes__", None))
    return pairs, metadata(), None


def by_extractor(path, settings):
    def read():
        reader = XliffExtractor(str(path))
        items = reader.extract(**settings)
        return items, lambda: {name: getattr(reader, name) for name in METADATA}

    return outcome(read, path)


def by_stream(path, settings):
    def read():
        document = stream_xliff(str(path), **settings)
        return document.items, lambda: {name: getattr(document, name) for name in METADATA}

    return outcome(read)


def as_imported(pairs, metadata):
    """The units of a stream as the eager import assembles them."""
    units = dict(pairs)
    if len(metadata["target_locales"]) > 1:
        return _xliff._merge_xliff_identities(units)
    if metadata["target_locale"] is not None and len(metadata["target_locales"]) == 1:
        _xliff._collapse_single_target(units, metadata["target_locale"])
    return units


@pytest.mark.parametrize("setting", list(STREAM_SETTINGS))
def test_the_stream_gives_what_the_reader_and_the_eager_import_give(
    corpus, mixed_xliff, segments_xliff, setting
):
    settings = STREAM_SETTINGS[setting]
    for path in xliff_files(corpus, mixed_xliff, segments_xliff):
        pairs, metadata, error = by_extractor(path, settings)
        streamed_pairs, streamed_metadata, streamed_error = by_stream(path, settings)
        assert streamed_error == error, path
        assert [key for key, _ in streamed_pairs] == [key for key, _ in pairs], path
        assert streamed_pairs == pairs, path
        assert streamed_metadata == metadata, path
        if error is not None:
            continue
        expected = import_xliff(str(path), progress=False, **settings).data
        assert as_imported(streamed_pairs, streamed_metadata) == expected, path


def test_a_segment_without_a_state_is_new_on_every_road(segments_xliff):
    statuses = {key: unit.status.value for key, unit in stream_xliff(str(segments_xliff)).items}
    imported = import_xliff(str(segments_xliff), progress=False).data
    assert {key: unit.status.value for key, unit in imported.items()} == statuses
    assert [statuses[f"u{i}"] for i in range(4)] == ["new", "new", "translated", "approved"]


def test_the_mixed_fixture_completes_roots_across_both_roads(mixed_xliff):
    units = dict(stream_xliff(str(mixed_xliff)).items)
    assert units["a[0]"].plural.variant == "%d apples"
    assert units["b[0]"].plural.variant == "%d beans"
    assert units["c1"].comments and units["p281"].tags is not None


def streamed_units(path):
    return list(stream_xliff(path).items)


def units_read_asynchronously(path):
    async def run():
        return [pair async for pair in import_xliff_async(path)]

    return asyncio.run(run())


@pytest.mark.parametrize("read", [streamed_units, units_read_asynchronously])
def test_only_the_batch_with_a_unit_for_the_parser_goes_to_the_unit_stream(
    monkeypatch, mixed_xliff, read
):
    given = []
    unit_stream = xliff_engine.UnitStream

    def recording(extractor, projection=None, native_syntax=None, records=None):
        given.append(None if records is None else [record[1] for record in records])
        return unit_stream(extractor, projection, native_syntax, records)

    monkeypatch.setattr(xliff_engine, "UnitStream", recording)
    units = read(str(mixed_xliff))
    assert len(units) == 600 and units[280][0] == "c1"
    # Only the second batch of 256 records (units 256 to 511) was mapped by the unit stream.
    assert len(given) == 1 and given[0][0] == "a[1]" and len(given[0]) == 256


# The asynchronous imports take the stream's road.


def by_async(importer, path, settings):
    async def collect(pairs):
        async for pair in importer(str(path), **settings):
            pairs.append(pair)

    pairs = []
    try:
        asyncio.run(collect(pairs))
    except (ValueError, TypeError) as error:
        return pairs, (type(error), str(error), getattr(error, "__notes__", None))
    return pairs, None


def by_stream_of(stream, path, settings):
    pairs = []
    try:
        for pair in stream(str(path), **settings).items:
            pairs.append(pair)
    except (ValueError, TypeError) as error:
        return pairs, (type(error), str(error), getattr(error, "__notes__", None))
    return pairs, None


@pytest.fixture
def mixed_tmx(tmp_path):
    """A memory whose second batch of 256 units holds a complex unit."""
    units = [SIMPLE_UNIT.format(n=n) for n in range(600)]
    units.insert(280, COMPLEX_UNIT)
    return tmx_file(tmp_path / "mixed.tmx", units)


@pytest.mark.parametrize("setting", ["defaults", "xliff tags", "python-brace", "unknown syntax"])
def test_the_asynchronous_imports_give_what_the_streams_give(
    corpus, mixed_xliff, segments_xliff, mixed_tmx, setting
):
    settings = STREAM_SETTINGS[setting]
    xliff = xliff_files(corpus, mixed_xliff, segments_xliff)
    roads = [(import_xliff_async, stream_xliff, xliff)]
    roads.append((import_tmx_async, stream_tmx, tmx_files(corpus, mixed_tmx)))
    for importer, stream, paths in roads:
        for path in paths:
            assert by_async(importer, path, settings) == by_stream_of(stream, path, settings), path


def test_the_asynchronous_tmx_import_parses_only_the_batch_with_a_complex_unit(
    monkeypatch, mixed_tmx
):
    converted = []
    convert_records = tmx_engine.convert_records

    def recording(extractor, records, start, strict):
        converted.append([record[1] for record in records[start:]])
        return convert_records(extractor, records, start, strict)

    monkeypatch.setattr(tmx_engine, "convert_records", recording)

    async def run():
        return [pair async for pair in import_tmx_async(str(mixed_tmx))]

    units = asyncio.run(run())
    assert len(units) == 601 and units[280][0] == "c1"
    assert len(converted) == 1 and converted[0][0] == "s256" and len(converted[0]) == 256


def test_an_xliff_batch_needs_the_table_of_plural_roots(mixed_xliff):

    options = _projection_options(**NATIVE_ROAD_SETTINGS["defaults"] | DEFAULTS)
    reader = Reader(str(mixed_xliff), "xliff")
    with pytest.raises(TypeError, match="plural_roots: dict"):
        reader._read_units(256, options, None, None)
    finished, batch = reader._read_units(256, options, None, {})
    assert finished and len(batch) == 256
    reader.close()


def descriptors_of(path):
    """How many of this process's open files are ``path``."""
    found = 0
    for fd in os.listdir("/proc/self/fd"):
        try:
            found += os.path.realpath(f"/proc/self/fd/{fd}") == str(path)
        except OSError:
            pass
    return found


@pytest.mark.parametrize("importer", [import_xliff_async, import_tmx_async])
def test_an_asynchronous_import_opens_the_file_when_iterated_and_closes_it_on_aclose(
    tmp_path, mixed_xliff, importer
):
    # Files longer than the bridge's queue, so that the worker is still reading at aclose.
    path = mixed_xliff
    if importer is import_tmx_async:
        path = tmx_file(tmp_path / "long.tmx", [SIMPLE_UNIT.format(n=n) for n in range(5000)])

    async def run():
        bridge = importer(str(path))
        opened_before = descriptors_of(path)
        first = await bridge.__anext__()
        opened_while_read = descriptors_of(path)
        await bridge.aclose()
        return first, opened_before, opened_while_read, descriptors_of(path)

    first, opened_before, opened_while_read, opened_after = asyncio.run(run())
    assert first[0] in ("p0", "s0")
    assert (opened_before, opened_while_read, opened_after) == (0, 1, 0)
