"""TMX files imported eagerly, streamed, asynchronously, in batches and in parallel."""

import asyncio

import pytest
from lxml import etree
from tmx_documents import numbered, write_tmx

from pavix import importers
from pavix.parsers.tmx.models import TmxParseMode
from pavix.types.content import TagIntegrityError, TagSyntax, UnsupportedTagPolicy

TAIL = dict(
    include_tags=True,
    tag_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.PLACEHOLDER,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)


def drain(bridge):
    async def run():
        return [pair async for pair in bridge]

    return asyncio.run(run())


def snapshot(pairs):
    return [
        (unit_id, data.source, data.target, {k: t.text for k, t in data.targets.items()})
        for unit_id, data in pairs
    ]


@pytest.fixture
def corpus_tmx(corpus):
    return str(corpus / "tmx" / "glib20.pl.tmx")


@pytest.fixture
def readers(monkeypatch):
    """Every TmxExtractor the import functions build, with its constructor arguments."""
    from pavix._formats.tmx import reader as extraction

    built = []

    class Recording(extraction.TmxExtractor):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self.arguments = args
            built.append(self)

    monkeypatch.setattr(extraction, "TmxExtractor", Recording)
    return built


@pytest.mark.parametrize("tail", [TAIL, {}], ids=["markup", "defaults"])
def test_every_form_gives_the_same_units(bridge, corpus_tmx, tail):
    eager = snapshot(importers.import_tmx(corpus_tmx, **tail).data.items())
    assert len(eager) > 1000
    assert snapshot(importers.import_tmx(corpus_tmx, progress=False, **tail).data.items()) == eager
    assert snapshot(importers.stream_tmx(corpus_tmx, **tail).items) == eager
    assert snapshot(drain(importers.import_tmx_async(corpus_tmx, **tail))) == eager
    batches = drain(importers.import_tmx_batches_async(corpus_tmx, **tail))
    assert snapshot(pair for batch in batches for pair in batch) == eager
    assert snapshot(importers.import_tmx_parallel(corpus_tmx, **tail).data.items()) == eager
    assert snapshot(importers.stream_tmx_parallel(corpus_tmx, **tail).items) == eager


def test_the_document_metadata(bridge, corpus_tmx):
    # The header names no target language: every import reads it from the first unit.
    header = etree.parse(corpus_tmx).find("header")
    eager = importers.import_tmx(corpus_tmx)
    stream = importers.stream_tmx(corpus_tmx)
    parallel = importers.import_tmx_parallel(corpus_tmx)
    parallel_stream = importers.stream_tmx_parallel(corpus_tmx)
    for document in (eager, stream, parallel, parallel_stream):
        assert (document.source_locale, document.target_locale) == ("en", "pl")
        assert document.target_locales == ("pl",)
    origin = f"{header.get('creationtool')} {header.get('creationtoolversion')}"
    for document in (eager, parallel):
        assert (document.export_origin, document.export_timestamp) == (origin, "")
    for document in (stream, parallel_stream):
        assert (document.export_origin, document.export_timestamp) == ("", "")
        list(document.items)


def test_only_the_eager_imports_show_a_bar(bridge, corpus_tmx, bars):
    count = len(importers.import_tmx(corpus_tmx).data)
    importers.import_tmx(corpus_tmx, progress=False)
    importers.import_tmx_parallel(corpus_tmx)
    list(importers.stream_tmx(corpus_tmx).items)
    drain(importers.import_tmx_async(corpus_tmx))
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [("Parsing TMX", count, True)] * 2


@pytest.mark.parametrize(
    ("source", "target", "parse_header"),
    [(None, None, True), ("en", None, True), ("en", "", True), ("en", "pl", False)],
)
def test_the_header_is_read_unless_both_languages_are_given(
    bridge, corpus_tmx, readers, source, target, parse_header
):
    importers.stream_tmx(corpus_tmx, source, target).items.close()
    assert readers[0].arguments[4] is parse_header
    assert readers[0].arguments[5] is TmxParseMode.FULL


@pytest.mark.parametrize(
    ("include_tags", "tag_syntax", "mode", "copy"),
    [
        (True, TagSyntax.NATIVE, TmxParseMode.FULL, True),
        (False, TagSyntax.NATIVE, TmxParseMode.FULL, False),
        (True, TagSyntax.HTML, TmxParseMode.FULL, False),
        (True, TagSyntax.NATIVE, TmxParseMode.TEXT, False),
    ],
)
def test_a_stream_may_be_copied_natively_only_when_untouched(
    bridge, corpus_tmx, include_tags, tag_syntax, mode, copy
):
    stream = importers.stream_tmx(
        corpus_tmx, "en", None, None, mode, include_tags=include_tags, tag_syntax=tag_syntax
    )
    stream.items.close()
    (attach,) = [call for call in bridge.calls if call[0] == "attach_items_checked_by_caller"]
    assert attach == (
        "attach_items_checked_by_caller",
        corpus_tmx,
        "tmx",
        "en",
        None,
        mode.value,
        copy,
    )


def test_a_stream_knows_its_target_locales_before_its_first_unit_is_taken(bridge, tmp_path):
    # A TMX header names no target language: only the units tell.
    path = write_tmx(tmp_path / "m.tmx", numbered(3, langs=("de", "fr")))
    stream = importers.stream_tmx(path)
    assert stream.target_locales == ("de", "fr")
    assert len(list(stream.items)) == 3


@pytest.mark.parametrize("ending", ["exhausted", "closed", "failed"])
def test_a_stream_closes_its_reader(bridge, tmp_path, readers, ending):
    units = numbered(600)
    units[300] = ("broken", {"en": "Hello %s", "de": "Hallo %s"})
    path = write_tmx(tmp_path / "m.tmx", units)
    # A placeholder cannot be written as HTML under the error policy: unit 300 fails.
    stream = importers.stream_tmx(path, include_tags=True, tag_syntax=TagSyntax.HTML)
    (reader,) = readers
    native = reader._native_reader
    assert not native.closed
    if ending == "exhausted":
        stream = importers.stream_tmx(path)
        (_, reader) = readers
        native = reader._native_reader
        assert len(list(stream.items)) == 600
    elif ending == "closed":
        next(iter(stream.items))
        stream.items.close()
    else:
        with pytest.raises(TagIntegrityError):
            list(stream.items)
    assert native.closed


def test_batches_of_1000_by_default(bridge, tmp_path):
    path = write_tmx(tmp_path / "m.tmx", numbered(2500))
    batches = drain(importers.import_tmx_batches_async(path))
    assert [len(batch) for batch in batches] == [1000, 1000, 500]
    assert drain(importers.import_tmx_batches_async(write_tmx(tmp_path / "e.tmx", []))) == []


def test_a_batch_size_below_one_fails_on_the_first_batch(bridge, tmp_path):
    bridge_iterator = importers.import_tmx_batches_async(
        write_tmx(tmp_path / "m.tmx", numbered(3)), batch_size=0
    )
    with pytest.raises(ValueError, match="^batch_size must be at least 1$"):
        drain(bridge_iterator)


def test_process_tmx_async_awaits_the_callback_per_batch(bridge, tmp_path):
    path = write_tmx(tmp_path / "m.tmx", numbered(25))
    seen = []

    async def callback(batch):
        await asyncio.sleep(0)
        seen.append(len(batch))

    assert asyncio.run(importers.process_tmx_async(path, callback, batch_size=10)) is None
    assert seen == [10, 10, 5]


def test_process_tmx_async_closes_the_bridge_when_the_callback_fails(bridge, tmp_path, monkeypatch):
    from pavix._formats.tmx import importing as _tmx

    path = write_tmx(tmp_path / "m.tmx", numbered(3000))
    made = []
    original = _tmx.import_tmx_batches_async

    def recording(*args, **kwargs):
        made.append(original(*args, **kwargs))
        return made[-1]

    monkeypatch.setattr(_tmx, "import_tmx_batches_async", recording)

    async def callback(batch):
        raise LookupError("callback failed")

    async def run():
        with pytest.raises(LookupError):
            await importers.process_tmx_async(path, callback, batch_size=10)
        # Closed and awaited on the way out, not left to garbage collection.
        return made[0]._closed

    assert asyncio.run(run()) is True


@pytest.mark.parametrize(
    "function",
    [
        importers.import_tmx,
        importers.stream_tmx,
        importers.import_tmx_async,
        importers.import_tmx_batches_async,
        importers.import_tmx_parallel,
        importers.stream_tmx_parallel,
    ],
)
def test_every_entry_point_refuses_a_file_that_is_not_tmx(bridge, tmp_path, readers, function):
    path = tmp_path / "other.tmx"
    path.write_text('<xliff version="1.2"/>')
    with pytest.raises(ValueError, match="^Expected TMX XML root in .*, found 'xliff'$"):
        function(str(path))
    assert readers == []


@pytest.mark.parametrize("progress", [True, False])
def test_the_native_document_is_built_first_with_or_without_bar(bridge, corpus_tmx, progress):
    importers.import_tmx(corpus_tmx, progress=progress)
    assert [call[0] for call in bridge.calls] == ["materialize_checked_by_caller"]


TAGGED_TMX = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header srclang="en" creationtool="t" creationtoolversion="1"
 segtype="sentence" o-tmf="x" adminlang="en" datatype="plaintext"/><body>
{units}</body></tmx>"""


def tmx_units(count, special_at=None, special=""):
    plain = '<tu tuid="u{0}"><tuv xml:lang="en"><seg>Text {0}</seg></tuv>'
    plain += '<tuv xml:lang="pl"><seg>Tekst {0}</seg></tuv></tu>\n'
    units = {
        "tagged": '<tu tuid="u{0}"><tuv xml:lang="en"><seg>A <ph x="1">&lt;b/&gt;</ph> {0}</seg>'
        '</tuv><tuv xml:lang="pl"><seg>B {0}</seg></tuv></tu>\n',
        # A count the unit records cannot hold: the native build leaves the file to the reader.
        "counted": f'<tu tuid="u{{0}}" usagecount="{"9" * 25}"><tuv xml:lang="en">'
        "<seg>Text {0}</seg></tuv></tu>\n",
    }
    return "".join((units.get(special, plain) if i == special_at else plain).format(i)
                   for i in range(count))  # fmt: skip


# Units enough for three native batches.
BATCHED_UNITS = 5000


@pytest.mark.parametrize(
    ("special_at", "special", "native"),
    [(None, "", True), (0, "tagged", True), (BATCHED_UNITS - 1, "tagged", True),
     (0, "counted", False), (BATCHED_UNITS - 1, "counted", False)],
    ids=["all plain", "tagged first", "tagged last", "declined first", "declined last"],
)  # fmt: skip
def test_the_bar_counts_every_unit_once_on_either_road(tmp_path, bars, special_at, special, native):
    # The units are read in several native batches; a file the native build declines goes to
    # the reader, and the bar starts counting again. Placeholders are left as they are: the
    # count of the declined file does not fit their step.
    path = tmp_path / "units.tmx"
    units = tmx_units(BATCHED_UNITS, special_at, special)
    path.write_text(TAGGED_TMX.format(units=units), encoding="utf-8")
    assert (interchange_loader(path) is not None) is native
    raw = {"runtime_placeholders": False, "inline_placeholders": False}
    document = importers.import_tmx(str(path), **raw)
    assert len(document.data) == BATCHED_UNITS
    (bar,) = bars
    assert (bar.desc, bar.n, bar.closed) == ("Parsing TMX", BATCHED_UNITS, True)
    if native:
        assert len(bar.updates) > 1  # a batch at a time, not once at the end
    assert document.data == importers.import_tmx(str(path), progress=False, **raw).data


def interchange_loader(path):
    from pavix._reading.native_gateway import try_native_materialize

    return try_native_materialize(str(path), "tmx")


@pytest.mark.parametrize(
    ("requested", "locales", "native", "resolved"),
    [
        ("de", ("de", "fr"), "de", None),
        (None, ("fr",), "de", "fr"),
        ("de", ("fr",), "", "de"),
        (None, (), "it", "it"),
        (None, (), "", None),
    ],
)
def test_resolved_target_locale(requested, locales, native, resolved):
    assert importers._resolved_target_locale(requested, locales, native) == resolved


@pytest.mark.parametrize(
    "function",
    [
        importers.import_tmx,
        importers.stream_tmx,
        importers.import_tmx_async,
        importers.import_tmx_batches_async,
        importers.import_tmx_parallel,
        importers.stream_tmx_parallel,
    ],
)
@pytest.mark.parametrize("argument", ["source_language", "target_language", "domain"])
def test_every_entry_point_checks_the_languages_and_domain(corpus_tmx, function, argument):
    message = (
        rf"^importers\.{function.__name__}\(\): argument '{argument}': str or None object expected"
    )
    with pytest.raises(TypeError, match=message):
        function(corpus_tmx, **{argument: 5})
