"""Translation memory: a match on a handle whose loads queue for their locale's turn.

One handle made by `connect_sync` (its pool of 4 connections, the default) serves eight
threads, each loading a document of one source locale (the corpus catalogues' units, new
sources in every load), so the loads take their turns under the locale's lock, and one more
thread that matches a corpus source on the same handle, one query after another. The matches'
wall time is set beside the same matches on the same handle with no load running: the two ways
take turns, the order reversed every other round, PAVIX_BENCH_TM_ROUNDS rounds (default 5).
Each round of the loaded way counts the loads still queued when its matches ended (they all
ran beside a queue). Printed: the median and the slowest match of each round, their median and
range over the rounds, the ratio, the process's CPU time beside the wall time of each way's
matches, and the machine's load.

Needs a server: PAVIX_TEST_DSN (scripts/bench.sh starts a throwaway one). PAVIX_BENCH_TM_UNITS
sets the units of the stored memory and of each load (default 20000 and 4000).
"""

import os
import statistics
import threading
import time

from _measured_run import alternating_rounds, machine_load, server_dsn, shown, sized
from tm_load import drop_database, fresh_database, units

from pavix.data.structure import BaseStructure, Data
from pavix.db.connection import connect_sync

LOADERS = 8
MATCHES = sized(20, 3)
ROUNDS = sized(int(os.environ.get("PAVIX_BENCH_TM_ROUNDS", "5")), 1)
STORED = sized(int(os.environ.get("PAVIX_BENCH_TM_UNITS", "20000")), 200)
LOADED = max(1, STORED // 5)


def load_document(base, tag):
    """The units of ``base`` as new sources (``tag`` makes them the load's own)."""
    data = {
        f"{tag}:{key}": Data(source=f"{unit.source} <{tag}>", target=unit.target)
        for key, unit in base.data.items()
    }
    return BaseStructure(source_locale="en", target_locale="de", data=data)


class Matches:
    """The matching thread's rounds: each match's wall time, and the process's CPU time."""

    def __init__(self, memory, source):
        self.memory, self.source = memory, source
        self.rounds = {"alone": [], "beside 8 loads": []}
        self.cpu = {"alone": [], "beside 8 loads": []}
        self.queued_at_end = []

    def run(self, way):
        seconds = []
        cpu = time.process_time()
        for _ in range(MATCHES):
            start = time.perf_counter()
            found = self.memory.match_sync(
                source=self.source, source_locale="en", target_locale="de"
            )
            seconds.append(time.perf_counter() - start)
            assert found, "the match found nothing"
        self.cpu[way].append(time.process_time() - cpu)
        self.rounds[way].append(seconds)
        return sum(seconds)


def main():
    dsn = server_dsn()
    name, database = fresh_database(dsn)
    memory = connect_sync(database)
    try:
        memory.setup_sync()
        stored = units(STORED)
        memory.load_sync(stored, progress=False)
        source = next(iter(stored.data.values())).source
        base = units(LOADED)
        matches = Matches(memory, source)
        round_number = iter(range(10**6))

        def beside_loads():
            tag = next(round_number)
            documents = [load_document(base, f"r{tag}l{n}") for n in range(LOADERS)]
            started = threading.Barrier(LOADERS + 1)
            done = []

            def load(document):
                started.wait()
                memory.load_sync(document, progress=False)
                done.append(1)

            loaders = [threading.Thread(target=load, args=(d,)) for d in documents]
            for loader in loaders:
                loader.start()
            started.wait()
            seconds = matches.run("beside 8 loads")
            matches.queued_at_end.append(LOADERS - len(done))
            for loader in loaders:
                loader.join()
            return seconds

        alternating_rounds(
            {"alone": lambda: matches.run("alone"), "beside 8 loads": beside_loads}, ROUNDS
        )
    finally:
        memory.close_sync()
        drop_database(dsn, name)
    print(
        f"match on a handle of pool 4, {STORED} units stored, {MATCHES} matches a round,"
        f" {ROUNDS} rounds; beside it, {LOADERS} threads load {LOADED} units of the same"
        f" source locale each; {machine_load()}"
    )
    medians = {}
    for way, rounds in matches.rounds.items():
        medians[way] = [statistics.median(seconds) for seconds in rounds]
        slowest = [max(seconds) for seconds in rounds]
        wall = [sum(seconds) for seconds in rounds]
        print(
            f"  {way}: median match {shown(medians[way], 1e3, 'ms')},"
            f" slowest match {shown(slowest, 1e3, 'ms')};"
            f" the round's matches: wall {shown(wall)}, process CPU {shown(matches.cpu[way])}"
        )
    ratios = [
        loaded / alone
        for alone, loaded in zip(medians["alone"], medians["beside 8 loads"], strict=True)
    ]
    print(
        f"  median match beside the loads / alone: {statistics.median(ratios):.2f}x"
        f" [{min(ratios):.2f}-{max(ratios):.2f}]; loads still queued as each round's matches"
        f" ended: {matches.queued_at_end}"
    )


if __name__ == "__main__":
    main()
