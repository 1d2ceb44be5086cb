"""stream_tmx builds a batch of simple units in one native pass and hands a batch holding a
complex unit to the full unit parser. Both must give what the unit-by-unit reader gives:
the same pairs in the same order, the same document metadata, the same errors."""

import asyncio
from pathlib import Path

import pytest
from named_failures import named
from pavix.pavixcore import tmx as tmx_engine
from test_native_road import SETTINGS as NATIVE_ROAD_SETTINGS
from test_native_road import TMX_HEAD, po_props

from pavix._formats.tmx import importing as _tmx
from pavix.importers import import_tmx, import_tmx_batches_async, stream_tmx
from pavix.parsers.tmx.models import TmxParseMode

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]

# The native road's settings, and a syntax name the projection refuses.
SETTINGS = {**NATIVE_ROAD_SETTINGS, "unknown syntax": {"placeholder_syntaxes": ["python"]}}

METADATA = (
    "source_locale",
    "target_locale",
    "target_locales",
    "source_language",
    "target_language",
    "target_languages",
    "extensions",
)

# Batches of the native reader hold 256 units: the complex unit sits in the second one.
SIMPLE_UNIT = (
    '<tu tuid="s{n}"><tuv xml:lang="en"><seg>Copy %s to {{dest}} ({n})</seg></tuv>'
    '<tuv xml:lang="de"><seg>Kopiere %s nach {{dest}} ({n})</seg></tuv></tu>'
)
COMPLEX_UNIT = (
    '<tu tuid="c1"><prop type="x-note">kept</prop>'
    '<tuv xml:lang="en"><seg>Press <bpt i="1">&lt;b&gt;</bpt>%d<ept i="1">&lt;/b&gt;</ept></seg>'
    '</tuv><tuv xml:lang="de"><seg>Drücke <bpt i="1">&lt;b&gt;</bpt>%d<ept i="1">&lt;/b&gt;'
    "</ept></seg></tuv></tu>"
)


def tmx_file(path, units):
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en" '
        'datatype="plaintext" segtype="sentence" adminlang="en" o-tmf="x" '
        'creationtool="t" creationtoolversion="1"/><body>' + "".join(units) + "</body></tmx>",
        encoding="utf-8",
    )
    return path


@pytest.fixture
def mixed_tmx(tmp_path):
    units = [SIMPLE_UNIT.format(n=n) for n in range(300)]
    units.insert(280, COMPLEX_UNIT)
    units += [SIMPLE_UNIT.format(n=n) for n in range(300, 600)]
    return tmx_file(tmp_path / "mixed.tmx", units)


def tmx_files(corpus, mixed):
    local = sorted(p for p in (REPO / "tests").rglob("*.tmx"))
    return [mixed, *local, *sorted((corpus / "tmx").glob("*.tmx"))]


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


def by_extractor(path, domain, settings):
    reader = _tmx._rooted_reader(str(path), None, None, domain, TmxParseMode.FULL)

    def read():
        reader._initialize_from_file()
        items = reader.extract(**settings)
        return items, lambda: _tmx._stream_metadata(reader)

    return outcome(read, path)


def by_stream(path, domain, settings):
    def read():
        document = stream_tmx(str(path), domain=domain, **settings)
        return document.items, lambda: {name: getattr(document, name) for name in METADATA}

    return outcome(read)


@pytest.mark.parametrize("domain", [None, "shop"])
@pytest.mark.parametrize("setting", list(SETTINGS))
def test_the_stream_gives_what_the_unit_by_unit_reader_gives(corpus, mixed_tmx, setting, domain):
    settings = SETTINGS[setting]
    for path in tmx_files(corpus, mixed_tmx):
        pairs, metadata, error = by_extractor(path, domain, settings)
        streamed_pairs, streamed_metadata, streamed_error = by_stream(path, domain, settings)
        assert streamed_error == error, path
        assert [key for key, _ in streamed_pairs] == [key for key, _ in pairs], path
        assert streamed_pairs == pairs, path
        if metadata is not None:
            expected = {name: metadata[name] for name in METADATA}
            assert streamed_metadata == expected, path


@pytest.mark.parametrize("setting", ["defaults", "html tags", "python-brace"])
def test_the_stream_gives_the_units_of_the_eager_import(corpus, mixed_tmx, setting):
    settings = SETTINGS[setting]
    for path in tmx_files(corpus, mixed_tmx):
        try:
            expected = import_tmx(str(path), progress=False, **settings).data
        except ValueError:
            continue  # the errors are compared with the reader's above
        assert dict(stream_tmx(str(path), **settings).items) == expected, path


def streamed_units(path):
    return list(stream_tmx(path).items)


def units_in_async_batches(path):
    async def run():
        return [pair async for batch in import_tmx_batches_async(path) for pair in batch]

    return asyncio.run(run())


@pytest.mark.parametrize("read", [streamed_units, units_in_async_batches])
def test_only_the_batch_with_a_complex_unit_goes_to_the_full_unit_parser(
    monkeypatch, mixed_tmx, read
):
    converted = []
    convert_records = tmx_engine.convert_records

    def recording(extractor, records, start, strict):
        converted.append([record[1] for record in records[start:]])
        return convert_records(extractor, records, start, strict)

    monkeypatch.setattr(tmx_engine, "convert_records", recording)
    units = read(str(mixed_tmx))
    assert len(units) == 601 and units[280][0] == "c1"
    # Only the second batch of 256 records (units 256 to 511) was read unit by unit.
    assert len(converted) == 1 and converted[0][0] == "s256" and len(converted[0]) == 256
    assert units[280][1].tags is not None and units[281][0] == "s280"


def plural_entry_tmx(path, root_at, form_at, root_text, entry_index):
    """A catalogue-made file of simple units with the two forms of one PO plural entry at
    the given places: the root names only the msgid, the later form the plural msgid."""
    root = (
        '<tu tuid="e[0]">'
        + po_props(msgid=root_text, entry_index=entry_index, plural_index="0")
        + f'<tuv xml:lang="en-US"><seg>{root_text}</seg></tuv></tu>'
    )
    form = (
        '<tu tuid="e[1]">'
        + po_props(entry_index=entry_index, plural_index="1", msgid_plural="%d files")
        + '<tuv xml:lang="en-US"><seg>%d files</seg></tuv></tu>'
    )
    units = [
        f'<tu tuid="s{n}"><tuv xml:lang="en-US"><seg>S {n}</seg></tuv></tu>'
        for n in range(form_at - 1)
    ]
    units.insert(root_at, root)
    units.insert(form_at, form)
    path.write_text(TMX_HEAD + "".join(units) + "</body></tmx>", encoding="utf-8")
    return path


# Batches hold 256 units.
@pytest.mark.parametrize(
    ("root_at", "form_at"),
    [(255, 256), (100, 600), (10, 20)],
    ids=["root last of its batch", "form two batches later", "same batch"],
)
@pytest.mark.parametrize("root_text", ["%d file", "one file"])
# An empty entry index leaves the unit ids to name the entry.
@pytest.mark.parametrize("entry_index", ["e", ""])
@pytest.mark.parametrize("read", [streamed_units, units_in_async_batches])
def test_a_form_of_a_later_batch_completes_the_root_the_stream_handed_out(
    tmp_path, root_at, form_at, root_text, entry_index, read
):
    path = plural_entry_tmx(tmp_path / "plural.tmx", root_at, form_at, root_text, entry_index)
    expected = import_tmx(str(path), progress=False).data
    streamed = dict(read(str(path)))
    assert streamed == expected
    assert streamed["e[0]"].plural.variant == "%d files"
    assert streamed["e[0]"].extensions["po_msgid_plural"] == "%d files"
