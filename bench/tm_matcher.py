"""Translation memory matching as a user meets it, beside the psycopg loop a user would write
with the same statements and the bare pg_trgm query that bounds what the server can do.

A memory of --rows stored units (default 1,000,000; en to de, sentences of vocabulary words,
one in ten with a previous source) is built once per database. 1,000 queries: 40% stored
sources (exact), 20% stored sources with their previous source (in context), 30% stored
sources with one word changed (near-miss fuzzy), 10% sentences of unknown words (none).
Limit 5, threshold 0.5.

Measured in one run, each way over the same queries:

1. `TranslationMemory.match` one query at a time: p50, p95, p99 latency. Targets: p50 under
   10 ms, p99 under 50 ms.
2. `match_batch` in pipeline mode: throughput. Target: at least 2x the psycopg reference.
3. The psycopg reference: the same three statements, one page each, classified and reformed
   in Python per row.
4. The bare trigram query (`WHERE source_match_text % q ORDER BY similarity DESC LIMIT 5`)
   as the server floor. Target: pavix's p50 within 1.5x of its p50.

Needs a server: --dsn or PAVIX_TEST_DSN (scripts/test_postgres.sh starts one).
"""

import argparse
import asyncio
import os
import random
import statistics
import time

import psycopg
from psycopg.rows import class_row

from pavix.db import queries
from pavix.db.connection import connect
from pavix.db.matching import canonical_match_text, normalize_text
from pavix.db.models import MatchRow
from pavix.placeholders import reform

LIMIT = 5
THRESHOLD = 0.5
WORDS = 4000


def vocabulary(seed: int) -> list[str]:
    rng = random.Random(seed)
    letters = "abcdefghijklmnoprstuvwy"
    return ["".join(rng.choice(letters) for _ in range(rng.randint(3, 9))) for _ in range(WORDS)]


def build_memory(dsn: str, rows: int) -> None:
    """Rows keyed as the loader keys them (no placeholders in these sentences)."""
    signature = canonical_match_text("x").signature
    with psycopg.connect(dsn) as conn:
        present = conn.execute(
            "SELECT count(*) FROM translation_units WHERE source_locale = 'en'"
        ).fetchone()[0]
        if present == rows:
            return
        print(f"building a memory of {rows:,} rows ...", flush=True)
        conn.execute("TRUNCATE translation_units CASCADE")
        conn.execute("SELECT setseed(0.42)")
        conn.execute(
            """CREATE TEMP TABLE words AS
            SELECT row_number() OVER () AS n, w FROM unnest(%s::text[]) AS w""",
            (vocabulary(1),),
        )
        conn.execute(
            """INSERT INTO translation_units (unit_key, source_text, source_match_text,
                placeholder_signature, target_text, source_locale, target_locale,
                previous_source, usage_count)
            SELECT 'k' || n, s, lower(s), %s, 'Ziel ' || s, 'en', 'de',
                CASE WHEN n %% 10 = 0 THEN 'Before ' || n ELSE '' END, n %% 7
            FROM (
                SELECT g AS n, (
                    SELECT string_agg(w, ' ') FROM words
                    WHERE words.n IN (SELECT 1 + floor(random() * %s)::int
                                      FROM generate_series(1, 6 + g %% 5) WHERE g > 0)
                ) AS s
                FROM generate_series(1, %s) AS g
            ) AS sentences""",
            (signature, WORDS, rows),
        )
        conn.commit()
        conn.execute("ANALYZE translation_units")
        conn.commit()


def make_queries(dsn: str, count: int) -> list[dict]:
    with psycopg.connect(dsn) as conn:
        stored = conn.execute(
            """SELECT source_text, previous_source FROM translation_units
            ORDER BY md5(unit_key) LIMIT %s""",
            (count * 2,),
        ).fetchall()
    rng = random.Random(3)
    unknown = vocabulary(99)
    with_context = [row for row in stored if row[1]]
    out = []
    for index in range(count):
        source, _ = stored[index]
        share = index % 10
        item = {"source": source, "source_locale": "en", "target_locale": "de"}
        if 4 <= share < 6 and with_context:
            item["source"], item["previous_source"] = with_context[index % len(with_context)]
        elif 6 <= share < 9:
            words = source.split()
            words[rng.randrange(len(words))] = rng.choice(unknown)
            item["source"] = " ".join(words)
        elif share == 9:
            item["source"] = " ".join(rng.choice(unknown) for _ in range(7))
        out.append(item)
    return out


def percentiles(samples: list[float]) -> tuple[float, float, float]:
    cuts = statistics.quantiles(samples, n=100)
    return cuts[49] * 1000, cuts[94] * 1000, cuts[98] * 1000


async def pavix_ways(dsn: str, inputs: list[dict]) -> tuple[list[float], float]:
    memory = await connect(dsn, min_size=1, pool_size=2)
    try:
        latencies = []
        for item in inputs:
            start = time.perf_counter()
            await memory.match(**item, limit=LIMIT, threshold=THRESHOLD)
            latencies.append(time.perf_counter() - start)
        start = time.perf_counter()
        await memory.match_batch(inputs, limit=LIMIT, threshold=THRESHOLD, progress=False)
        batch = time.perf_counter() - start
    finally:
        await memory.close()
    return latencies, batch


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


def bare_way(dsn: str, inputs: list[dict]) -> list[float]:
    latencies = []
    with psycopg.connect(dsn, autocommit=True) as conn:
        conn.execute(f"SET pg_trgm.similarity_threshold = {THRESHOLD}")
        for item in inputs:
            text = canonical_match_text(item["source"]).text
            start = time.perf_counter()
            conn.execute(
                """SELECT id, similarity(source_match_text, %s) AS s FROM translation_units
                WHERE source_match_text %% %s ORDER BY s DESC LIMIT 5""",
                (text, text),
            ).fetchall()
            latencies.append(time.perf_counter() - start)
    return latencies


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dsn", default=os.environ.get("PAVIX_TEST_DSN"))
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--queries", type=int, default=1000)
    options = parser.parse_args()
    if not options.dsn:
        raise SystemExit("give --dsn or set PAVIX_TEST_DSN")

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

    latencies, batch = asyncio.run(pavix_ways(options.dsn, inputs))
    reference = reference_way(options.dsn, inputs)
    bare = bare_way(options.dsn, inputs)

    p50, p95, p99 = percentiles(latencies)
    b50, b95, b99 = percentiles(bare)
    print(f"{options.rows:,} stored rows, {count} queries, limit {LIMIT}, threshold {THRESHOLD}")
    print(
        f"match, one at a time : p50 {p50:6.2f} ms  p95 {p95:6.2f} ms  p99 {p99:6.2f} ms"
        "   (targets: p50 < 10 ms, p99 < 50 ms)"
    )
    print(f"bare pg_trgm query   : p50 {b50:6.2f} ms  p95 {b95:6.2f} ms  p99 {b99:6.2f} ms")
    print(f"  match p50 / bare p50: {p50 / b50:5.2f}x   (target: within 1.5x)")
    print(f"match_batch (pipeline): {count / batch:8.1f} queries/s")
    print(f"psycopg reference     : {count / reference:8.1f} queries/s")
    print(f"  batch / reference   : {reference / batch:5.2f}x   (target: at least 2x)")


if __name__ == "__main__":
    main()
