"""The extraction frame: projecting units, and the asynchronous bridge against the sync path.

Units are the catalogue entries of the PO corpus (read with Babel, the reader a user would
pick), repeated up to the unit counts below. In one run:

1. Projection of a unit stream (placeholders into codes, codes rendered as XLIFF 1.2) through
   ``project_items`` beside the same steps written per unit with the public functions
   (``pavix.placeholders.project_data``, ``segment_from_legacy``, ``render_segment``), the way
   a user without the frame would.
2. A reader's ``extract_async`` (the bridge on worker threads) against its ``extract``, each
   read to the end: with the default projection, and with every switch off (the bridge's own
   cost per item, one ``__anext__`` per unit).
3. A batch source handing over lists of 256 freshly built units, the shape in which the
   interchange-file reader hands its units to ``extract_async``, through
   ``AsyncExtractionBridge.from_batches`` (the consumer gets one unit per ``__anext__``)
   against iterating the same lists synchronously. Target: the asynchronous path costs at
   most 10% more than the sync one.

The two ways of each row alternate, the order reversed every other round, three rounds;
printed: the median and range of each and the ratio of the medians.
Set PAVIX_BENCH_UNITS to change the unit counts (default 200000 projected, 1000000 handed
through).
"""

import asyncio
import os
import statistics
import time

from _corpus import corpus_dir
from _measured_run import alternating_rounds, comparison_line, machine_load, sized, timed
from babel.messages.pofile import read_po

from pavix import placeholders
from pavix._reading.extractor import ProjectingExtractor
from pavix.data.structure import Data
from pavix.parsers.async_bridge import AsyncExtractionBridge
from pavix.parsers.projection import project_items
from pavix.types.content import (
    TagSyntax,
    UnsupportedTagPolicy,
    render_segment,
    segment_from_legacy,
)

UNITS = sized(int(os.environ.get("PAVIX_BENCH_UNITS", "200000")), 1000)
HANDED_THROUGH = 5 * UNITS
ROUNDS = sized(3, 1)


def catalogue_texts():
    texts = []
    for path in sorted((corpus_dir() / "po").glob("*.po")):
        with open(path, "rb") as stream:
            for message in read_po(stream):
                if message.id and isinstance(message.id, str):
                    target = message.string if isinstance(message.string, str) else None
                    texts.append((message.id, target or None))
    return texts


def units(count, texts):
    return [
        (f"u{n}", Data(texts[n % len(texts)][0], target=texts[n % len(texts)][1]))
        for n in range(count)
    ]


KEYWORDS = dict(
    include_tags=True,
    tag_syntax=TagSyntax.XLIFF_12,
    native_syntax=TagSyntax.HTML,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
)


def per_unit_in_python(pairs):
    """The same projection written with the public per-unit functions."""
    out = []
    for unit_id, data in pairs:
        projected = placeholders.project_data(data)
        tags = projected.tags
        if tags is not None:
            segment = segment_from_legacy(
                projected.source, tags.source_parts, tags.source_tag_map, syntax=TagSyntax.HTML
            )
            projected.source = render_segment(
                segment, TagSyntax.XLIFF_12, native_syntax=TagSyntax.HTML
            )
            if projected.target is not None:
                segment = segment_from_legacy(
                    projected.target, tags.target_parts, tags.target_tag_map, syntax=TagSyntax.HTML
                )
                projected.target = render_segment(
                    segment, TagSyntax.XLIFF_12, native_syntax=TagSyntax.HTML
                )
        out.append((unit_id, projected))
    return out


class MemoryExtractor(ProjectingExtractor):
    native_syntax = TagSyntax.HTML

    def __init__(self, pairs):
        self.pairs = pairs

    def _raw_items(self):
        return iter(self.pairs)


def sync_pass(extractor, **keywords):
    count = 0
    for _ in extractor.extract(**keywords):
        count += 1
    return count


def async_pass(extractor, **keywords):
    async def consume():
        count = 0
        async with extractor.extract_async(**keywords) as bridge:
            async for _ in bridge:
                count += 1
        return count

    return asyncio.run(consume())


def unit_lists(count, texts, size=256):
    """Lists of `size` pairs, each unit built as the list is asked for (a reader's batch)."""
    for start in range(0, count, size):
        yield [
            (f"u{n}", Data(texts[n % len(texts)][0], target=texts[n % len(texts)][1]))
            for n in range(start, min(count, start + size))
        ]


def sync_batches(count, texts):
    units_seen = 0
    for batch in unit_lists(count, texts):
        for _pair in batch:
            units_seen += 1
    return units_seen


def async_batches(count, texts):
    async def consume():
        units_seen = 0
        bridge = AsyncExtractionBridge.from_batches(lambda: unit_lists(count, texts))
        async with bridge:
            async for _pair in bridge:
                units_seen += 1
        return units_seen

    return asyncio.run(consume())


def async_against_sync(label, count, sync_way, async_way, target=""):
    """The two roads alternating ROUNDS rounds; each must hand over ``count`` units."""

    def counted(call):
        def run():
            assert call() == count

        return timed(run)

    seconds = alternating_rounds({"async": counted(async_way), "sync": counted(sync_way)}, ROUNDS)
    print(
        comparison_line(
            label, seconds["async"], seconds["sync"], "sync", target, ours_label="async"
        )
        + f"; async/sync time {1 / ratio_of(seconds['async'], seconds['sync']):.3f}"
    )


def ratio_of(ours, peer):
    return statistics.median(peer) / statistics.median(ours)


def main():
    texts = catalogue_texts()
    print(f"{len(texts)} catalogue entries from the corpus; {ROUNDS} rounds; {machine_load()}")

    results = {}

    def projected_by(label, call):
        """Times ``call`` on fresh units (built outside the clock), keeping its result."""

        def run():
            pairs = units(UNITS, texts)
            start = time.perf_counter()
            results[label] = call(pairs)
            return time.perf_counter() - start

        return run

    seconds = alternating_rounds(
        {
            "project_items": projected_by(
                "project_items", lambda pairs: list(project_items(pairs, **KEYWORDS))
            ),
            "per-unit public calls": projected_by("per-unit public calls", per_unit_in_python),
        },
        ROUNDS,
    )
    assert results["project_items"] == results["per-unit public calls"]
    print(
        comparison_line(
            f"projection of {UNITS} units",
            seconds["project_items"],
            seconds["per-unit public calls"],
            "per-unit public calls",
        )
    )

    for label, count, keywords in [
        ("default projection", UNITS, {}),
        (
            "switches off",
            HANDED_THROUGH,
            {"runtime_placeholders": False, "inline_placeholders": False},
        ),
    ]:
        extractor = MemoryExtractor(units(count, texts))
        async_against_sync(
            f"{label}, {count} units",
            count,
            lambda extractor=extractor, keywords=keywords: sync_pass(extractor, **keywords),
            lambda extractor=extractor, keywords=keywords: async_pass(extractor, **keywords),
        )

    count = HANDED_THROUGH
    async_against_sync(
        f"batch source, {count} units in lists of 256",
        count,
        lambda: sync_batches(count, texts),
        lambda: async_batches(count, texts),
        "async/sync <= 1.10",
    )


if __name__ == "__main__":
    main()
