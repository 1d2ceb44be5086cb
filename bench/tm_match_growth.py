"""Translation memory matching against many stored units that differ only in words: a match
costs what its results cost, so its time grows with the stored units no faster than the bare
pg_trgm query's, which the server must run over every similar unit whatever pavix does.

For 1,000, 2,000 and 4,000 stored units (PAVIX_BENCH_MATCH_SIZES, comma-separated, e.g.
5000,40000,80000 for a large memory; "Copied {count} files to {folder} with <four words>", the
words differing from unit to unit) in four memories (PAVIX_BENCH_MATCH_MEMORIES): brace
placeholders, printf placeholders, brace placeholders whose translations name one their source
lacks (no result can be applied, so every candidate is read), and plain sources without
placeholders. One query, a near miss of them all, is matched with limit 5 and threshold 0.5:
written with other placeholder names ("{n}", "{dir}") and in the stored names. Each is timed
beside the bare trigram query (`WHERE source_match_text % q ORDER BY similarity DESC LIMIT 5`),
the two taking turns over PAVIX_BENCH_MATCH_ROUNDS rounds (default 5), the order reversed every
other round; a row prints both medians and ranges and their ratio (bare ÷ match), the slowest
match over the slowest bare query (the tail a caller waits for), the load averages, and each
way's growth from the smallest memory to the largest (linear: the ratio of their sizes); beside
the wall seconds, each way's CPU seconds (this process's threads and the server's processes,
its parallel workers among them) with their ratio.

Needs a server: PAVIX_TEST_DSN (scripts/bench.sh starts a throwaway one).
"""

import asyncio
import os
import statistics
import sys
import time

import psycopg
from _measured_run import (
    alternating_rounds_async,
    comparison_line,
    fresh_database,
    machine_load,
    server_cpu_seconds,
    server_dsn,
    sized,
)

from pavix.data.structure import BaseStructure, Data
from pavix.db.connection import connect
from pavix.db.search.matching import canonical_match_text

SIZES = sized(
    tuple(map(int, os.environ.get("PAVIX_BENCH_MATCH_SIZES", "1000,2000,4000").split(","))),
    (100, 200),
)
LIMIT = 5
THRESHOLD = 0.5
WORDS = (
    "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november"
    " oscar papa quebec romeo sierra tango"
).split()

SOURCE = "Copied {{count}} files to {{folder}} with {}"
# Memory: (source, translation) of a unit, given its words; the queries asked of it.
MEMORIES = {
    "brace": (
        (SOURCE, "Kopiert {{count}} Dateien nach {{folder}} mit {}"),
        {
            "other names": "Copied {n} files to {dir} with zulu",
            "stored names": "Copied {count} files to {folder} with zulu",
        },
    ),
    "printf": (
        ("Copied %d files to %s with {}", "Kopiert %d Dateien nach %s mit {}"),
        {"as stored": "Copied %d files to %s with zulu"},
    ),
    "brace (none applicable)": (
        (SOURCE, "Kopiert {{anzahl}} Dateien nach {{folder}} mit {}"),
        {"stored names": "Copied {count} files to {folder} with zulu"},
    ),
    "plain": (
        ("Copied the files to the folder with {}", "Kopiert die Dateien in den Ordner mit {}"),
        {"near miss": "Copied the files to the folder with zulu"},
    ),
}  # fmt: skip
# PAVIX_BENCH_MATCH_MEMORIES (comma-separated) limits the memories.
CHOSEN = os.environ.get("PAVIX_BENCH_MATCH_MEMORIES", ",".join(MEMORIES)).split(",")

_BARE = """SELECT id, similarity(source_match_text, %s) AS s FROM translation_units
    WHERE source_match_text %% %s ORDER BY s DESC LIMIT 5"""


def words(number: int) -> str:
    """Four words, different for every number under 160,000."""
    picked = []
    for _ in range(4):
        number, index = divmod(number, len(WORDS))
        picked.append(WORDS[index])
    return " ".join(picked)


def memory_document(memory: str, size: int) -> BaseStructure:
    source, target = MEMORIES[memory][0]
    data = {
        f"k{number}": Data(source=source.format(words(number)), target=target.format(words(number)))
        for number in range(size)
    }
    return BaseStructure(source_locale="en", target_locale="de", data=data)


async def timings(dsn: str, memory: str, size: int, rounds: int) -> dict:
    """Seconds of each query's match and bare query, by query label, over the rounds; under
    "cpu", the CPU seconds of each way's rounds (this process's threads and the server's
    processes)."""
    handle = await connect(dsn, min_size=1, pool_size=2)
    bare = await psycopg.AsyncConnection.connect(dsn, autocommit=True)
    try:
        await handle.setup()
        await handle.load(memory_document(memory, size), progress=False)
        await bare.execute("ANALYZE translation_units")
        await bare.execute(f"SET pg_trgm.similarity_threshold = {THRESHOLD}")
        found = {}
        for label, query in MEMORIES[memory][1].items():
            text = canonical_match_text(query).text
            cpu: dict[str, list[float]] = {"match": [], "bare": []}

            def timed(way: str, run, cpu=cpu):
                async def measured() -> float:
                    server = server_cpu_seconds(dsn)
                    own = time.process_time()
                    start = time.perf_counter()
                    await run()
                    seconds = time.perf_counter() - start
                    spent = time.process_time() - own + server_cpu_seconds(dsn) - server
                    cpu[way].append(spent)
                    return seconds

                return measured

            async def match(query=query) -> None:
                await handle.match(
                    source=query,
                    source_locale="en",
                    target_locale="de",
                    limit=LIMIT,
                    threshold=THRESHOLD,
                )

            async def bare_query(text=text) -> None:
                await (await bare.execute(_BARE, (text, text))).fetchall()

            await match()  # the statements prepared, the pages in the server's cache
            found[label] = await alternating_rounds_async(
                {"match": timed("match", match), "bare": timed("bare", bare_query)}, rounds
            )
            found[label]["cpu"] = cpu
        return found
    finally:
        await bare.close()
        await handle.close()


def on_fresh_database(dsn: str, memory: str, size: int, rounds: int) -> dict:
    with fresh_database(dsn) as database:
        return asyncio.run(timings(database, memory, size, rounds))


def main() -> None:
    dsn = server_dsn()
    rounds = sized(int(os.environ.get("PAVIX_BENCH_MATCH_ROUNDS", "5")), 1)
    print(f"match against N similar stored units, limit {LIMIT}, threshold {THRESHOLD},")
    print(f"{rounds} rounds, match and the bare trigram query alternating ({machine_load()}):")
    for memory in CHOSEN:
        by_size = {size: on_fresh_database(dsn, memory, size, rounds) for size in SIZES}
        for label in MEMORIES[memory][1]:
            for size in SIZES:
                seconds = by_size[size][label]
                line = comparison_line(
                    f"  {memory}, {label}, {size:5,} units",
                    seconds["match"],
                    seconds["bare"],
                    "bare query",
                    scale=1e3,
                    unit="ms",
                )
                # The slowest of each way: the tail a caller waits for (p99 of these rounds).
                slowest = max(seconds["match"]) / max(seconds["bare"])
                cpu = seconds["cpu"]
                cpu_line = comparison_line(
                    "CPU (here + server)", cpu["match"], cpu["bare"], "bare", scale=1e3, unit="ms"
                )
                print(
                    f"{line}; slowest match / slowest bare {slowest:.2f}x; {cpu_line};"
                    f" {machine_load()}"
                )
            for way in ("match", "bare"):
                low, high = (
                    statistics.median(by_size[s][label][way]) for s in (SIZES[0], SIZES[-1])
                )
                growth = f"{SIZES[-1]:,} / {SIZES[0]:,} units: {high / low:.1f}x"
                print(f"    {way} {growth} (linear: {SIZES[-1] / SIZES[0]:.1f}x)")


if __name__ == "__main__":
    sys.exit(main())
