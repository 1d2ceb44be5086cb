"""Translation memory matching as a user meets it, beside the psycopg loop a user would write
with the same statements and the bare pg_trgm query that bounds what the server can do.

A memory of --rows stored units (default 1,000,000) is built once per database from the real
texts of the PO corpus (/work/shared/corpus: every msgid and msgstr, then their variants with
one word left out; one in ten with the text before it as its previous source). 1,000 queries:
40% stored sources (exact), 20% stored sources with their previous source (in context), 30%
stored sources with one word replaced by a corpus word (near-miss fuzzy), 10% messages of the
peers' Django catalogues (mostly none). Limit 5, threshold 0.5.

Measured in one run, each way over the same queries:

1. `TranslationMemory.match` one query at a time: p50, p95, p99 latency. Targets: p50 under
   10 ms, p99 under 50 ms.
2. The bare trigram query (`WHERE source_match_text % q ORDER BY similarity DESC LIMIT 5`)
   as the server floor, on a connection of the same event loop. The two ways alternate query
   by query (which goes first alternates too), over --rounds rounds; the range of each
   percentile over the rounds is printed. Targets: pavix's p50 within 1.5x and its p99
   within 1.0x of the floor's.
3. `match_batch` in pipeline mode: throughput. Target: at least 2x the psycopg reference.
4. The psycopg reference: the same three statements, one page each, classified and reformed
   in Python per row.

Needs a server: --dsn or PAVIX_TEST_DSN (scripts/test_postgres.sh starts one).
"""

import argparse
import asyncio
import contextlib
import random
import statistics
import time

import psycopg
from _corpus import corpus_dir, corpus_pairs, variant
from _measured_run import (
    SMOKE,
    alternating_rounds,
    alternating_rounds_async,
    comparison_line,
    fresh_database,
    server_dsn,
    sized,
)
from psycopg.rows import class_row

from pavix.db import queries
from pavix.db.connection import connect
from pavix.db.models import MatchRow
from pavix.db.search.matching import canonical_match_text, normalize_text
from pavix.placeholders import reform

LIMIT = 5
THRESHOLD = 0.5


def corpus_rows(rows: int) -> list[tuple[str, str, str, str]]:
    """(unit key, source, target, previous source) of ``rows`` stored units made of the PO
    corpus's texts: each text as it stands, then its variants with one word left out (the
    target marked with the row's number, so that no two rows share an identity); one in ten has
    the text before it as its previous source."""
    pairs = [(source, target) for source, target in corpus_pairs() if target]
    out = []
    for number in range(rows):
        round_, index = divmod(number, len(pairs))
        source, target = pairs[index]
        if round_:
            # Two texts may lose a word to the same variant: the row's number keeps them apart.
            source, target = variant(source, round_), f"{target} [{number}]"
        previous = pairs[index - 1][0] if number % 10 == 0 else ""
        out.append((f"corpus:{number}", source, target, previous))
    return out


def build_memory(dsn: str, rows: int) -> None:
    """Rows keyed as the loader keys them: each source's canonical match text and signature."""
    with psycopg.connect(dsn) as conn:
        present = conn.execute(
            "SELECT count(*) FROM translation_units"
            " WHERE source_locale = 'en' AND unit_key LIKE 'corpus:%%'"
        ).fetchone()[0]
        if present == rows:
            return
        print(f"building a memory of {rows:,} rows of corpus texts ...", flush=True)
        conn.execute("TRUNCATE translation_units CASCADE")
        with conn.cursor().copy(
            "COPY translation_units (unit_key, source_text, source_match_text,"
            " placeholder_signature, target_text, source_locale, target_locale,"
            " previous_source, usage_count) FROM STDIN"
        ) as copy:
            for number, (key, source, target, previous) in enumerate(corpus_rows(rows)):
                match = canonical_match_text(source)
                copy.write_row(
                    (key, source, match.text, match.signature, target, "en", "de", previous,
                     number % 7)
                )  # fmt: skip
        conn.commit()
        conn.execute("ANALYZE translation_units")
        conn.commit()


def make_queries(dsn: str, count: int) -> list[dict]:
    """40% stored sources (exact), 20% stored sources with their previous source (in
    context), 30% stored sources with one word replaced by a word of another corpus text
    (near-miss fuzzy), 10% messages of the peers' Django catalogues (mostly none)."""
    with psycopg.connect(dsn) as conn:
        stored = conn.execute(
            """SELECT source_text, previous_source FROM translation_units
            ORDER BY md5(unit_key) LIMIT %s""",
            (count * 2,),
        ).fetchall()
    rng = random.Random(3)
    words = [word for source, _ in stored for word in source.split()]
    others = unknown_texts()
    with_context = [row for row in stored if row[1]]
    out = []
    for index in range(count):
        source, _ = stored[index]
        share = index % 10
        item = {"source": source, "source_locale": "en", "target_locale": "de"}
        if 4 <= share < 6 and with_context:
            item["source"], item["previous_source"] = with_context[index % len(with_context)]
        elif 6 <= share < 9:
            changed = source.split()
            changed[rng.randrange(len(changed))] = rng.choice(words)
            item["source"] = " ".join(changed)
        elif share == 9:
            item["source"] = others[index % len(others)]
        out.append(item)
    return out


def unknown_texts() -> list[str]:
    """Real texts the memory does not hold: the messages of the peers' Django catalogues."""
    import polib

    texts = []
    for path in sorted((corpus_dir() / "peers" / "po" / "django").glob("*.po"))[:20]:
        texts += [entry.msgid for entry in polib.pofile(str(path)) if entry.msgid]
    return sorted(set(texts))


def percentiles(samples: list[float]) -> tuple[float, float, float]:
    cuts = statistics.quantiles(samples, n=100)
    return cuts[49] * 1000, cuts[94] * 1000, cuts[98] * 1000


_BARE = """SELECT id, similarity(source_match_text, %s) AS s FROM translation_units
    WHERE source_match_text %% %s ORDER BY s DESC LIMIT 5"""


async def alternating_ways(dsn: str, inputs: list[dict]) -> tuple[list[float], list[float]]:
    """Latencies of pavix's match and of the bare query, the two taking turns per query."""
    memory = await connect(dsn, min_size=1, pool_size=2)
    bare_conn = await psycopg.AsyncConnection.connect(dsn, autocommit=True)
    try:
        await bare_conn.execute(f"SET pg_trgm.similarity_threshold = {THRESHOLD}")
        pending = {"pavix": iter(inputs), "bare": iter(inputs)}

        async def pavix_one() -> float:
            item = next(pending["pavix"])
            start = time.perf_counter()
            await memory.match(**item, limit=LIMIT, threshold=THRESHOLD)
            return time.perf_counter() - start

        async def bare_one() -> float:
            text = canonical_match_text(next(pending["bare"])["source"]).text
            start = time.perf_counter()
            await (await bare_conn.execute(_BARE, (text, text))).fetchall()
            return time.perf_counter() - start

        # A round per query: both ways answer it, which goes first alternating.
        seconds = await alternating_rounds_async(
            {"pavix": pavix_one, "bare": bare_one}, len(inputs)
        )
    finally:
        await bare_conn.close()
        await memory.close()
    return seconds["pavix"], seconds["bare"]


async def batch_way(dsn: str, inputs: list[dict]) -> float:
    memory = await connect(dsn, min_size=1, pool_size=2)
    try:
        start = time.perf_counter()
        await memory.match_batch(inputs, limit=LIMIT, threshold=THRESHOLD, progress=False)
        return time.perf_counter() - start
    finally:
        await memory.close()


def reference_match(conn: psycopg.Connection, item: dict) -> list[tuple]:
    """The same statements, one page each, classified in Python."""
    source = item["source"]
    previous, following = item.get("previous_source", ""), item.get("next_source", "")
    key = canonical_match_text(source)
    head = (key.text, key.text, key.signature, "en", "de")
    conn.execute("SELECT set_config('pg_trgm.similarity_threshold', %s, true)", (str(THRESHOLD),))
    rows = []
    cursor = conn.cursor(row_factory=class_row(MatchRow))
    page = 21
    columns = "id, unit_key, source_text, target_text, status, previous_source, next_source,"
    columns += " score, kind, source_match_text, placeholder_signature"
    context = bool(previous or following)
    if context:
        rows += cursor.execute(
            f"SELECT {columns} FROM ({queries.ICE_MATCH_QUERY.rstrip().rstrip(';')}) AS page",
            (*head, previous, following, source, *[None] * 9, page),
        ).fetchall()
    rows += cursor.execute(
        f"SELECT {columns} FROM ({queries.MATCH_QUERY.rstrip().rstrip(';')}) AS page",
        (*head, previous, following, context, source, *[None] * 9, page),
    ).fetchall()
    rows += cursor.execute(
        f"SELECT {columns} FROM ({queries.FUZZY_MATCH_QUERY.rstrip().rstrip(';')}) AS page",
        (*head, THRESHOLD, *[None] * 9, page),
    ).fetchall()
    conn.rollback()
    query_previous, query_next = normalize_text(previous), normalize_text(following)
    results = []
    for row in rows:
        same = row.source_match_text == key.text
        in_context = (
            same
            and context
            and (
                normalize_text(row.previous_source) == query_previous
                and normalize_text(row.next_source) == query_next
            )
        )
        try:
            translation = reform(row.source_text, row.target_text, source).text
        except ValueError:
            translation = None
        score = 1.0 if in_context else row.score
        results.append((translation is not None, score, row.unit_key, translation))
    results.sort(key=lambda result: (result[0], result[1]), reverse=True)
    return results[:LIMIT]


def reference_way(dsn: str, inputs: list[dict]) -> float:
    with psycopg.connect(dsn) as conn:
        start = time.perf_counter()
        for item in inputs:
            reference_match(conn, item)
        return time.perf_counter() - start


def spread(values: list[float]) -> str:
    return f"{min(values):6.2f} .. {max(values):6.2f}"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dsn", help="the server (default: PAVIX_TEST_DSN, as the tests take it)")
    parser.add_argument("--rows", type=int, default=sized(1_000_000, 500))
    parser.add_argument("--queries", type=int, default=sized(1000, 10))
    parser.add_argument("--rounds", type=int, default=sized(3, 1))
    options = parser.parse_args()
    dsn = options.dsn or server_dsn()
    # The smoke pass builds its memory in a database of its own, dropped when it ends.
    with fresh_database(dsn) if SMOKE else contextlib.nullcontext(dsn) as options.dsn:
        measure(options)


def measure(options: argparse.Namespace) -> None:
    async def setup() -> None:
        memory = await connect(options.dsn, min_size=1)
        try:
            await memory.setup(partitioned=False)
        finally:
            await memory.close()

    asyncio.run(setup())
    build_memory(options.dsn, options.rows)
    inputs = make_queries(options.dsn, options.queries)
    count = len(inputs)

    rounds = [asyncio.run(alternating_ways(options.dsn, inputs)) for _ in range(options.rounds)]
    throughput = alternating_rounds(
        {
            "match_batch": lambda: asyncio.run(batch_way(options.dsn, inputs)),
            "psycopg reference": lambda: reference_way(options.dsn, inputs),
        },
        options.rounds,
    )

    ours = [percentiles(latencies) for latencies, _ in rounds]
    floor = [percentiles(bare) for _, bare in rounds]
    print(f"{options.rows:,} stored rows, {count} queries, limit {LIMIT}, threshold {THRESHOLD}")
    print(f"{options.rounds} rounds, the two ways alternating; ranges over the rounds (ms):")
    for label, series in (("match, one at a time", ours), ("bare pg_trgm query  ", floor)):
        print(
            f"  {label}: p50 {spread([p[0] for p in series])}  p95 {spread([p[1] for p in series])}"
            f"  p99 {spread([p[2] for p in series])}"
        )
    print("  (targets: match p50 < 10 ms, p99 < 50 ms)")
    p50 = statistics.median(p[0] for p in ours) / statistics.median(p[0] for p in floor)
    p99 = statistics.median(p[2] for p in ours) / statistics.median(p[2] for p in floor)
    print(f"  match p50 / bare p50 (medians of the rounds): {p50:5.2f}x   (target: within 1.5x)")
    print(f"  match p99 / bare p99 (medians of the rounds): {p99:5.2f}x   (target: within 1.0x)")
    print(
        comparison_line(
            "  match per query, every round",
            [seconds for latencies, _ in rounds for seconds in latencies],
            [seconds for _, bare in rounds for seconds in bare],
            "bare pg_trgm query",
            scale=1e3,
            unit="ms",
        )
    )
    batch = statistics.median(throughput["match_batch"])
    reference = statistics.median(throughput["psycopg reference"])
    print(f"match_batch (pipeline): {count / batch:8.1f} queries/s (median of the rounds)")
    print(f"psycopg reference     : {count / reference:8.1f} queries/s")
    print(
        comparison_line(
            "  match_batch, whole query list",
            throughput["match_batch"],
            throughput["psycopg reference"],
            "psycopg reference",
            ">= 2x",
        )
    )


if __name__ == "__main__":
    main()
