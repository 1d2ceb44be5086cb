"""Fuzzy matching over a large document, as a user meets it, beside the loops a user would write.

A document of 100,000 units is built from the PO corpus: every msgid and msgstr as a source,
and near variants of each (one word left out), so that most queries meet many similar units.
100 queries are corpus texts with one word changed, so each one runs the fuzzy search.

Measured in one run:

1. Index build: the first `fuzzy_find` on the fresh document. Target: under 1 s.
2. `fuzzy_find(query)` (limit 10, threshold 0.0) per query: p50 and p90. Target: p50 under
   20 ms.
3. The same semantics with difflib: SequenceMatcher over the match texts of all units (match
   texts computed beforehand, as an index would), best 10 by ratio. A few queries only, as it
   takes seconds per query. Target: fuzzy_find at least 50x faster.
4. rapidfuzz `process.extract(query, sources, scorer=fuzz.ratio, limit=10)`: a different
   metric (Indel distance on raw texts), the fast peer a user would reach for, asked each
   query in turn with fuzzy_find (the order reversed every other query); p50 and p99 of both,
   and the median, range and ratio. Target: fuzzy_find p99 within 1x rapidfuzz's.
"""

import difflib
import heapq
import statistics
import time

from _corpus import corpus_pairs, variant
from _measured_run import alternating_rounds, comparison_line, sized, timed
from rapidfuzz import fuzz, process

from pavix._matching.document import _canonical_match_text
from pavix.data.structure import BaseStructure, Data

UNITS = sized(100_000, 2000)
QUERIES = sized(100, 5)
DIFFLIB_QUERIES = sized(3, 1)


def document_class():
    """The public document class; before it exists, the matching operations on a stand-in."""
    try:
        from pavix.logic import Pavix

        return Pavix
    except ImportError:
        from pavix._matching.document import _MatchingMixin

        class Document(_MatchingMixin):
            def __init__(self, document):
                self.document = document
                self._ids = self._positions = None
                self._reset_match_indexes()

        return Document


def build_units(pairs) -> dict[str, Data]:
    data = {}
    number = 0
    while len(data) < UNITS:
        for source, target in pairs:
            if len(data) == UNITS:
                break
            text = source if number < len(pairs) else variant(source, number // len(pairs))
            data[f"u{number}"] = Data(source=text, target=target)
            number += 1
    return data


def queries(pairs) -> list[str]:
    step = len(pairs) // QUERIES
    picked = [pairs[n * step][0] for n in range(QUERIES)]
    return [" ".join(["changed", *text.split(" ")[1:]]) for text in picked]


def asked_in_turn(find, asked: list[str]):
    """A way for alternating_rounds: each call times ``find`` on the next of ``asked``, so
    both ways meet the same query in the same round."""
    pending = iter(asked)
    return lambda: timed(lambda: find(next(pending)))()


def difflib_find(query: str, texts: list[tuple[str, str]], limit: int = 10):
    matcher = difflib.SequenceMatcher(None)
    matcher.set_seq1(_canonical_match_text(query).text)
    scored = []
    for unit_id, text in texts:
        matcher.set_seq2(text)
        scored.append((matcher.ratio(), unit_id))
    return heapq.nlargest(limit, scored, key=lambda pair: pair[0])


def main() -> None:
    pairs = corpus_pairs()
    data = build_units(pairs)
    asked = queries(pairs)
    print(f"document: {len(data)} units from {len(pairs)} corpus texts; {len(asked)} queries")

    document = document_class()(BaseStructure(source_locale="en", target_locale="pl", data=data))
    start = time.perf_counter()
    document._match_indexes()
    build = time.perf_counter() - start
    print(f"index build: {build:.3f} s (target < 1 s)")

    # pavix and rapidfuzz answer each query in turn (a round per query), the order reversed
    # every other query, so neither always meets the caches the other has just warmed.
    sources = [unit.source for unit in data.values()]
    ways = {
        "pavix": asked_in_turn(document.fuzzy_find, asked),
        "rapidfuzz": asked_in_turn(
            lambda query: process.extract(query, sources, scorer=fuzz.ratio, limit=10), asked
        ),
    }
    seconds = alternating_rounds(ways, len(asked))
    latencies, rapid_times = seconds["pavix"], seconds["rapidfuzz"]
    p50 = statistics.median(latencies) * 1e3
    p90 = statistics.quantiles(latencies, n=10)[-1] * 1e3
    print(f"fuzzy_find: p50 {p50:.2f} ms, p90 {p90:.2f} ms per query (target p50 < 20 ms)")

    texts = [(unit_id, text) for unit_id, text in document._normalized_sources.items()]
    difflib_times = []
    for query in asked[:DIFFLIB_QUERIES]:
        start = time.perf_counter()
        difflib_find(query, texts)
        difflib_times.append(time.perf_counter() - start)
    difflib_per_query = statistics.mean(difflib_times) * 1e3
    ours_same = statistics.mean(latencies[:DIFFLIB_QUERIES]) * 1e3
    print(
        f"difflib loop over every unit: {difflib_per_query:.0f} ms per query "
        f"({DIFFLIB_QUERIES} queries); fuzzy_find on the same queries {ours_same:.2f} ms: "
        f"{difflib_per_query / ours_same:.0f}x (target >= 50x)"
    )

    rapid_p50 = statistics.median(rapid_times) * 1e3
    print(
        f"rapidfuzz process.extract (fuzz.ratio, raw texts): p50 {rapid_p50:.2f} ms per query; "
        f"fuzzy_find p50 / rapidfuzz p50 = {p50 / rapid_p50:.2f}"
    )
    # The tail a user feels: the 99th percentile of each, and the slowest query of each.
    p99 = statistics.quantiles(latencies, n=100)[-1] * 1e3
    rapid_p99 = statistics.quantiles(rapid_times, n=100)[-1] * 1e3
    print(
        f"p99: fuzzy_find {p99:.2f} ms, rapidfuzz {rapid_p99:.2f} ms, ratio {p99 / rapid_p99:.2f}"
        f" (target <= 1.0); slowest {max(latencies) * 1e3:.2f} ms vs"
        f" {max(rapid_times) * 1e3:.2f} ms"
    )
    print(
        comparison_line(
            "fuzzy_find per query",
            latencies,
            rapid_times,
            "rapidfuzz",
            ">= 1.00x at p99",
            1e3,
            "ms",
        )
    )


if __name__ == "__main__":
    main()
