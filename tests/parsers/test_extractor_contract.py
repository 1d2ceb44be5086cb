import asyncio
import itertools
import threading

import pytest
from bridge_probes import run
from unit_samples import ClosableSource, bold_parts, sample_units

from pavix import placeholders
from pavix._reading.extractor import ProjectingExtractor
from pavix.data.structure import Data, Tags
from pavix.types.content import TagSyntax, UnsupportedTagPolicy


def readable_units():
    # The placeholder engine refuses a target that has tags but no text.
    units = sample_units()
    del units["target text none"]
    return units


class SampleExtractor(ProjectingExtractor):
    """A reader of an imaginary format whose file holds the sample units."""

    native_syntax = TagSyntax.HTML

    def __init__(self, filepath, count=None, fail_at=None):
        self.filepath = filepath
        self.source_locale = ""
        self.units = readable_units()
        self.count = count
        self.fail_at = fail_at
        self.sources = []
        self.setup_threads = []

    def _pairs(self):
        pairs = list(self.units.items())
        if self.count is not None:
            pairs = [(f"{n}", Data(f"unit {n} %s")) for n in range(self.count)]
        return pairs

    def _raw_items(self):
        self.setup_threads.append(threading.get_ident())
        source = ClosableSource(self._pairs(), fail_at=self.fail_at)
        self.sources.append(source)

        def stream():
            # The metadata is learnt from the file as its stream starts.
            self.source_locale = "en"
            yield from source

        return _Closing(stream(), source)


class _Closing:
    """The reader's raw stream: a generator that closes the file behind it."""

    def __init__(self, generator, source):
        self.generator, self.source = generator, source

    def __iter__(self):
        return self

    def __next__(self):
        return next(self.generator)

    def close(self):
        self.generator.close()
        self.source.close()


async def gather_async(bridge):
    return [pair async for pair in bridge]


KEYWORD_SETS = [
    {},
    {"include_tags": True},
    {"include_tags": True, "tag_syntax": TagSyntax.XLIFF_12},
    {"runtime_placeholders": False, "inline_placeholders": False},
    {
        "include_tags": True,
        "unsupported_tags": UnsupportedTagPolicy.DROP,
        "tag_syntax": TagSyntax.DOCX,
        "placeholder_syntaxes": ["python-brace"],
    },
]


@pytest.mark.parametrize("keywords", KEYWORD_SETS)
def test_eager_lazy_and_async_extraction_give_the_same_units(keywords):
    eager = list(SampleExtractor("f").extract(**keywords))
    lazy_stream = SampleExtractor("f").extract(**keywords)
    lazy = []
    for pair in iter(lambda: next(lazy_stream, None), None):
        lazy.append(pair)
    asynchronous = run(gather_async(SampleExtractor("f").extract_async(**keywords)))
    assert eager == lazy == asynchronous
    assert [unit_id for unit_id, _ in eager] == list(readable_units())


def test_extract_without_arguments_projects_placeholders_and_renders_no_markup():
    extractor = SampleExtractor("f")
    got = dict(extractor.extract())
    for name, unit in readable_units().items():
        flags = unit.extensions.get("flags")
        assert got[name] == placeholders.project_data(
            unit, gettext_flags=(flags,) if flags else None
        )
    assert got["plain"].source == "Fish & <chips>"


def test_without_any_switch_the_readers_own_units_come_out():
    extractor = SampleExtractor("f")
    pairs = list(extractor.extract(runtime_placeholders=False, inline_placeholders=False))
    assert all(got is unit for (_, got), unit in zip(pairs, extractor.units.values(), strict=True))


@pytest.mark.parametrize(
    ("tag_syntax", "source"),
    [
        (TagSyntax.NATIVE, "Click <b>here</b>"),
        (
            TagSyntax.XLIFF_12,
            'Click <bpt id="1" rid="p1">&lt;b&gt;</bpt>here<ept id="2" rid="p1">&lt;/b&gt;</ept>',
        ),
    ],
)
def test_include_tags_renders_native_or_asked_markup(tag_syntax, source):
    extractor = SampleExtractor("f")
    parts, tag_map = bold_parts("Click ", "here", "")
    extractor.units = {"t": Data("Click here", tags=Tags(tag_map, {}, parts, []))}
    ((_, unit),) = extractor.extract(
        include_tags=True,
        tag_syntax=tag_syntax,
        runtime_placeholders=False,
        inline_placeholders=False,
    )
    assert unit.source == source


@pytest.mark.parametrize(
    ("keyword", "value"),
    [
        ("include_tags", "yes"),
        ("tag_syntax", "html"),
        ("unsupported_tags", "drop"),
        ("runtime_placeholders", 0),
        ("inline_placeholders", None),
    ],
)
@pytest.mark.parametrize("method", ["extract", "extract_async"])
def test_keyword_of_the_wrong_kind_fails_before_any_reading(method, keyword, value):
    extractor = SampleExtractor("f")
    with pytest.raises(TypeError, match="object expected"):
        getattr(extractor, method)(**{keyword: value})
    assert extractor.sources == []


def test_async_extraction_reads_nothing_until_iterated_and_then_on_a_worker():
    extractor = SampleExtractor("f")
    bridge = extractor.extract_async()
    assert extractor.sources == [] and bridge._batch_size == 128

    async def first():
        async with bridge:
            return await bridge.__anext__()

    assert run(first())[0] == "plain"
    assert extractor.setup_threads[0] != threading.get_ident()
    assert extractor.sources[0].closed >= 1


def test_async_error_arrives_with_the_batch_it_happened_in():
    extractor = SampleExtractor("f", count=300, fail_at=200)

    async def scenario():
        got = []
        bridge = extractor.extract_async()
        with pytest.raises(LookupError, match="failed at 200"):
            async for unit_id, _ in bridge:
                got.append(unit_id)
        return got

    assert run(scenario()) == [str(n) for n in range(200)]
    assert extractor.sources[0].closed >= 1


def test_reader_batch_size_reaches_the_bridge():
    class SmallBatches(SampleExtractor):
        async_batch_size = 64

    extractor = SmallBatches("f", count=200)
    bridge = extractor.extract_async()
    assert bridge._batch_size == 64 and bridge._queue.maxsize == 4
    assert len(run(gather_async(bridge))) == 200


def test_native_syntax_known_only_after_set_up():
    class VersionedReader(SampleExtractor):
        native_syntax = None

        def _raw_items(self):
            self.version = "2.1"  # read from the file while setting up
            return super()._raw_items()

        def _native_syntax(self):
            return TagSyntax.XLIFF_21 if self.version.startswith("2.1") else TagSyntax.XLIFF_12

    extractor = VersionedReader("f")
    parts, tag_map = bold_parts("a", "b", "")
    extractor.units = {"t": Data("ab", tags=Tags(tag_map, {}, parts, []))}
    for tie in tag_map.values():
        tie.original_text = None
    ((_, unit),) = extractor.extract(
        include_tags=True, runtime_placeholders=False, inline_placeholders=False
    )
    assert unit.source == 'a<sc id="1" rid="p1"/>b<ec id="2" rid="p1"/>'


def test_metadata_is_final_once_the_stream_is_consumed():
    extractor = SampleExtractor("f")
    stream = extractor.extract()
    assert extractor.source_locale == ""
    list(itertools.islice(stream, 1))
    assert extractor.source_locale == "en"
    stream.close()
    assert extractor.sources[0].closed >= 1


def test_consumer_of_the_bridge_sees_the_same_units_when_cancelled_midway():
    extractor = SampleExtractor("f", count=500)

    async def scenario():
        bridge = extractor.extract_async()
        got = []
        for n in range(500):
            if n % 97 == 0:
                task = asyncio.ensure_future(bridge.__anext__())
                task.cancel()
                with pytest.raises(asyncio.CancelledError):
                    await task
            got.append((await bridge.__anext__())[0])
        return got

    assert run(scenario()) == [str(n) for n in range(500)]
