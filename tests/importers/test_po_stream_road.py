"""stream_po and import_po_async read each batch of a catalogue, project and build it in one
call of the reader. They must give what the unit-by-unit road gives (the reader's plain
pairs, each projected afterwards): the same pairs in the same order, the same document
metadata, the same errors after the same pairs; and the units of the eager import."""

import asyncio
from pathlib import Path
from types import SimpleNamespace

import polib
import pytest
from lxml import etree
from named_failures import named
from pavix._nativeformat import PoReader
from pavix.pavixcore import parsers as parsers_engine
from test_native_road import DEFAULTS as NATIVE_DEFAULTS
from test_native_road import DOCUMENT_FIELDS as METADATA
from test_native_road import SETTINGS as NATIVE_ROAD_SETTINGS

from pavix._formats.po import importing as _po
from pavix._reading.projection import _projection_options
from pavix.importers import import_po, import_po_async, stream_po
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]

SETTINGS = {
    **NATIVE_ROAD_SETTINGS,
    "unknown syntax": {"placeholder_syntaxes": ["python"]},
    # Placeholders become inline codes that docx markup cannot hold: rendering fails.
    "docx tags, strict": {
        "include_tags": True,
        "tag_syntax": TagSyntax.DOCX,
        "unsupported_tags": UnsupportedTagPolicy.ERROR,
    },
}

HEADER = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: cs\\n"\n'
    '"Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\\n"\n'
)
PLAIN = '\nmsgid "plain {n}"\nmsgstr "prosté {n}"\n'
PLURAL = (
    '\n#, c-format\nmsgid "%d file {n}"\nmsgid_plural "%d files {n}"\n'
    'msgstr[0] "%d soubor {n}"\nmsgstr[1] "%d soubory {n}"\nmsgstr[2] "%d souborů {n}"\n'
)
# More placeholders than the placeholder engine takes in one text.
TOO_MANY_PLACEHOLDERS = '\n#, c-format\nmsgid "{text}"\nmsgstr ""\n'.format(text="%s " * 4100)
UNTERMINATED = '\nmsgid "unterminated\n'

# The reader's batches hold 256 units: each case puts its point into the second batch or
# across the boundary.
CASES = {
    "plural across a batch boundary": [PLAIN] * 255 + [PLURAL] + [PLAIN] * 40,
    "plural forms starting a batch": [PLAIN] * 256 + [PLURAL] + [PLAIN] * 3,
    "projection failure inside a batch": [PLAIN] * 300 + [TOO_MANY_PLACEHOLDERS] + [PLAIN] * 3,
    "read failure inside a batch": [PLAIN] * 258 + [UNTERMINATED],
    "read failure at a batch boundary": [PLAIN] * 256 + [UNTERMINATED],
    "projection failure before a read failure": [PLAIN] * 10
    + [TOO_MANY_PLACEHOLDERS]
    + [PLAIN] * 3
    + [UNTERMINATED],
    "placeholder after a batch": [PLAIN] * 300 + [PLURAL] + [PLAIN] * 3,
}


@pytest.fixture(scope="module")
def cases(tmp_path_factory):
    folder = tmp_path_factory.mktemp("po-roads")
    paths = []
    for name, entries in CASES.items():
        path = folder / (name.replace(" ", "-") + ".po")
        text = "".join(
            entry.format(n=n) if "{n}" in entry else entry for n, entry in enumerate(entries)
        )
        path.write_text(HEADER + text, encoding="utf-8")
        paths.append(path)
    return paths


def catalogues(corpus, cases):
    local = sorted(p for p in [*(REPO / "tests").rglob("*.po"), *(REPO / "tests").rglob("*.pot")])
    return [*cases, REPO / "demo" / "sample.de.po", *local, *sorted((corpus / "po").glob("*.po"))]


def outcome(read, beneath=None):
    """(pairs, metadata, None) of a read, or (pairs handed out, None, error) when it fails;
    the failure of a road beneath the public functions as they raise it, naming the file
    ``beneath`` that road read."""
    pairs = []
    try:
        items, metadata = read()
        for pair in items:
            pairs.append(pair)
    except Exception as error:
        if beneath is not None:
            named(error, beneath)
        return pairs, None, (type(error), str(error), getattr(error, "__notes__", None))
    return pairs, metadata(), None


def unit_by_unit(path, settings):
    """The road the stream took before: the reader's plain batches, projected pair by pair."""

    def read():
        reader = PoReader(str(path), None, None, "auto")
        projection = _projection_options(**{**NATIVE_DEFAULTS, **settings})
        pairs = parsers_engine.project_items(
            parsers_engine.reader_records(reader, 256), projection, TagSyntax.HTML
        )
        return pairs, lambda: eager_metadata(path)

    return outcome(read, path)


def eager_metadata(path):
    document = import_po(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False
    )
    return {name: getattr(document, name) for name in METADATA}


def by_stream(path, settings):
    def read():
        document = stream_po(str(path), **settings)
        return document.items, lambda: {name: getattr(document, name) for name in METADATA}

    return outcome(read)


def by_async(path, settings):
    handed_out = []

    async def run():
        async with import_po_async(str(path), **settings) as bridge:
            async for pair in bridge:
                handed_out.append(pair)

    def read():
        asyncio.run(run())
        return handed_out, lambda: None

    pairs, _, error = outcome(read)
    return handed_out, error


@pytest.mark.parametrize("setting", list(SETTINGS))
def test_stream_and_async_import_give_what_the_unit_by_unit_road_gives(corpus, cases, setting):
    settings = SETTINGS[setting]
    for path in catalogues(corpus, cases):
        pairs, metadata, error = unit_by_unit(path, settings)
        streamed, streamed_metadata, streamed_error = by_stream(path, settings)
        assert streamed_error == error, path
        assert [key for key, _ in streamed] == [key for key, _ in pairs], path
        assert streamed == pairs, path
        if metadata is not None:
            assert streamed_metadata == metadata, path
        awaited, awaited_error = by_async(path, settings)
        assert awaited_error == error, path
        assert awaited == pairs, path


@pytest.mark.parametrize("setting", list(SETTINGS))
@pytest.mark.parametrize("progress", [True, False])
def test_the_stream_gives_the_units_and_errors_of_the_eager_import(
    corpus, cases, setting, progress
):
    settings = SETTINGS[setting]
    for path in catalogues(corpus, cases):
        streamed, _, streamed_error = by_stream(path, settings)
        try:
            expected = import_po(str(path), progress=progress, **settings).data
        except Exception as error:
            assert streamed_error[:2] == (type(error), str(error)), path
            continue
        assert streamed_error is None, path
        assert list(dict(streamed)) == list(expected), path
        assert dict(streamed) == expected, path


def test_plural_forms_across_a_batch_boundary_keep_their_entry(cases):
    path = cases[0]
    entry = next(e for e in polib.pofile(str(path)) if e.msgid_plural)
    units = list(stream_po(str(path), runtime_placeholders=False, inline_placeholders=False).items)
    forms = [(key, data) for key, data in units if data.extensions.get("po_msgid") == entry.msgid]
    assert [key for key, _ in units].index(forms[0][0]) == 255
    assert [data.target for _, data in forms] == [entry.msgstr_plural[i] for i in range(3)]
    assert [data.plural.extensions["gettext_index"] for _, data in forms] == ["0", "1", "2"]


@pytest.mark.parametrize(
    "case, handed_out, message",
    [
        ("projection failure inside a batch", 300, "occurrence"),
        ("read failure inside a batch", 258, "invalid PO string literal"),
        ("read failure at a batch boundary", 256, "invalid PO string literal"),
    ],
)
def test_a_failure_comes_after_the_units_before_it(cases, case, handed_out, message):
    path = cases[list(CASES).index(case)]
    pairs, _, failure = by_stream(path, {})
    assert failure is not None and message in failure[1]
    assert [data.source for _, data in pairs] == [f"plain {n}" for n in range(handed_out)]


class CountingReader:
    """Wraps a native PO reader and records what was asked of it."""

    def __init__(self, reader):
        self.reader = reader
        self.calls = []
        self.close_calls = 0

    def _read_projected_batch(self, batch_size, projection):
        self.calls.append((batch_size, projection))
        return self.reader._read_projected_batch(batch_size, projection)

    def close(self):
        self.close_calls += 1
        return self.reader.close()

    def __getattr__(self, name):
        return getattr(self.reader, name)


@pytest.fixture
def counted_readers(monkeypatch):
    """Every native PO reader the PO functions open, wrapped in a CountingReader."""
    readers = []

    def counting(*arguments):
        readers.append(CountingReader(PoReader(*arguments)))
        return readers[-1]

    monkeypatch.setattr(_po, "_open_reader", counting)
    monkeypatch.setattr(_po, "_native_format", lambda: SimpleNamespace(PoReader=counting))
    return readers


def counted_stream(path, settings):
    return list(stream_po(str(path), **settings).items)


def counted_async(path, settings):
    return by_async(path, settings)[0]


@pytest.mark.parametrize("read", [counted_stream, counted_async])
def test_the_catalogue_is_read_256_units_a_call_with_the_callers_projection(
    counted_readers, cases, read
):
    path = cases[list(CASES).index("placeholder after a batch")]
    readers = counted_readers
    settings = {"include_tags": True, "placeholder_syntaxes": ("c-printf",)}
    pairs = read(path, settings)
    # One unit per entry, three for the plural entry, in catalogue order.
    assert [data.extensions["po_msgid"] for _, data in pairs] == [
        entry.msgid
        for entry in polib.pofile(str(path))
        if entry.msgid
        for _ in range(3 if entry.msgid_plural else 1)
    ]
    (reader,) = readers
    assert [size for size, _ in reader.calls] == [256, 256, 256]  # the last one finds the end
    assert {options.placeholder_syntaxes for _, options in reader.calls} == {("c-printf",)}
    assert all(options.include_tags for _, options in reader.calls)
    assert reader.close_calls >= 1 and reader.closed


@pytest.mark.parametrize(
    "case, ending",
    [
        ("placeholder after a batch", "exhausted"),
        ("long", "closed after one unit"),
        ("read failure inside a batch", "failed"),
    ],
)
def test_the_async_import_closes_its_reader_however_it_ends(
    counted_readers, tmp_path, cases, case, ending
):
    if case == "long":
        # Longer than the bridge reads ahead: closing it is what closes the reader.
        path = tmp_path / "long.po"
        path.write_text(HEADER + "".join(PLAIN.format(n=n) for n in range(5000)), "utf-8")
    else:
        path = cases[list(CASES).index(case)]
    readers = counted_readers

    closed_by_aclose = []

    async def run():
        bridge = import_po_async(str(path))
        try:
            async for _ in bridge:
                if ending == "closed after one unit":
                    break
        finally:
            await bridge.aclose()
            closed_by_aclose.append(readers[0].closed)

    if ending == "failed":
        with pytest.raises(ValueError, match="invalid PO string literal"):
            asyncio.run(run())
    else:
        asyncio.run(run())
    (reader,) = readers
    assert closed_by_aclose == [True] and reader.close_calls == 1


def test_an_unchanged_stream_is_exported_from_its_file_without_reading_a_unit(
    counted_readers, tmp_path, cases
):
    path = cases[list(CASES).index("placeholder after a batch")]
    readers = counted_readers
    target = tmp_path / "out.tmx"
    stream_po(str(path)).export.tmx(str(target))
    (reader,) = readers
    assert reader.calls == [] and reader.closed
    sources = [tu.find("tuv/seg") for tu in etree.parse(str(target)).iter("tu")]
    assert "".join(sources[0].itertext()) == "plain 0" and len(sources) == 306
