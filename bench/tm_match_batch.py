"""A batch of matches beside the same queries matched one by one, among many near-identical
stored sources: what a batch shares (one round trip per stage of a share of its inputs, one
listing of a dense scope's trigrams scored here) against what each query costs alone.

A memory of PAVIX_BENCH_BATCH_UNITS stored units (default 30,000; "Copied {count} files to
{folder} with <four words>", the words differing from unit to unit) answers batches of 20 and
200 queries (PAVIX_BENCH_BATCH_SIZES), each a near miss of them all with placeholders of
other names ("Copied {n} files to {dir} with <two words>"), limit 5 and threshold 0.5.
`match_batch` of the inputs and the same inputs through `match`, one after another on the same
handle, take turns over PAVIX_BENCH_BATCH_ROUNDS rounds (default 5), the order reversed every
other round. Each row prints the wall seconds of both ways (median and range), their ratio in
each round (one by one ÷ batch: above 1 is the batch cheaper), the CPU seconds beside (this
process's threads and the server's processes, median of the rounds) and the load averages.
The batch's results are checked equal to the one-by-one results in every round.

Needs a server: PAVIX_TEST_DSN (scripts/bench.sh starts a throwaway one).
"""

import asyncio
import itertools
import os
import statistics
import sys
import time

from _measured_run import (
    comparison_line,
    fresh_database,
    machine_load,
    round_order,
    server_cpu_seconds,
    server_dsn,
    sized,
)
from tm_match_growth import WORDS, words

from pavix.data.structure import BaseStructure, Data
from pavix.db.connection import connect

UNITS = sized(int(os.environ.get("PAVIX_BENCH_BATCH_UNITS", "30000")), 300)
SIZES = sized(tuple(map(int, os.environ.get("PAVIX_BENCH_BATCH_SIZES", "20,200").split(","))), (5,))
ROUNDS = sized(int(os.environ.get("PAVIX_BENCH_BATCH_ROUNDS", "5")), 1)
LIMIT = 5
THRESHOLD = 0.5
QUERY_WORDS = "zulu yankee xray whiskey victor uniform".split()


def memory_document(size: int) -> BaseStructure:
    data = {
        f"k{number}": Data(
            source=f"Copied {{count}} files to {{folder}} with {words(number)}",
            target=f"Kopiert {{count}} Dateien nach {{folder}} mit {words(number)}",
        )
        for number in range(size)
    }
    return BaseStructure(source_locale="en", target_locale="de", data=data)


def inputs(count: int) -> list[dict]:
    """Near misses of the stored sources, each different."""
    pairs = itertools.product(QUERY_WORDS + WORDS, repeat=2)
    return [
        {
            "source": f"Copied {{n}} files to {{dir}} with {first} {second}",
            "source_locale": "en",
            "target_locale": "de",
        }
        for first, second in itertools.islice(pairs, count)
    ]


async def measured(dsn: str, way) -> dict:
    """``way()``'s wall seconds, this process's CPU seconds and the server's, and its result."""
    server = server_cpu_seconds(dsn)
    own = time.process_time()
    start = time.perf_counter()
    result = await way()
    wall = time.perf_counter() - start
    return {
        "seconds": wall,
        "cpu": time.process_time() - own,
        "server_cpu": server_cpu_seconds(dsn) - server,
        "result": result,
    }


async def rounds_of(dsn: str, size: int) -> dict:
    handle = await connect(dsn, min_size=1, pool_size=2)
    try:
        await handle.setup()
        await handle.load(memory_document(UNITS), progress=False)
        queries = inputs(size)

        async def batch():
            return await handle.match_batch(
                queries, limit=LIMIT, threshold=THRESHOLD, progress=False
            )

        async def one_by_one():
            return [
                await handle.match(**query, limit=LIMIT, threshold=THRESHOLD) for query in queries
            ]

        ways = {"match_batch": batch, "one by one": one_by_one}
        await batch()  # the statements prepared, the pages in the server's cache
        runs = {label: [] for label in ways}
        for round_index in range(ROUNDS):
            for label in round_order(list(ways), round_index):
                runs[label].append(await measured(dsn, ways[label]))
            if runs["match_batch"][-1]["result"] != runs["one by one"][-1]["result"]:
                raise SystemExit("tm_match_batch: the batch's results differ from one by one")
        return runs
    finally:
        await handle.close()


def on_fresh_database(dsn: str, size: int) -> dict:
    with fresh_database(dsn) as database:
        return asyncio.run(rounds_of(database, size))


def main() -> None:
    dsn = server_dsn()
    print(f"match_batch beside the same queries one by one, {UNITS:,} near-identical sources,")
    print(f"limit {LIMIT}, threshold {THRESHOLD}, {ROUNDS} rounds, alternating ({machine_load()}):")
    for size in SIZES:
        runs = on_fresh_database(dsn, size)
        seconds = {label: [run["seconds"] for run in values] for label, values in runs.items()}
        line = comparison_line(
            f"  {size} inputs",
            seconds["match_batch"],
            seconds["one by one"],
            "one by one",
            "> 1 (the batch cheaper)",
            ours_label="match_batch",
        )
        cpu = ", ".join(
            f"{label} CPU {statistics.median(run['cpu'] for run in values):.2f} s here"
            f" + {statistics.median(run['server_cpu'] for run in values):.2f} s server"
            for label, values in runs.items()
        )
        print(f"{line}; {cpu}; {machine_load()}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
