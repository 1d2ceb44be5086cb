"""Translation memory load: pavix beside a psycopg script and a bare COPY, in one run.

The units are the corpus catalogues repeated with distinct keys and sources (so no two are
merged). pavix's public load of the document into a fresh memory is timed beside three ways
that stage the same rows (built once from the document, outside the timings) into a fresh
partitioned memory each, in batches of 5000:

- pavix: `TranslationMemory.load` of the document (rows built from the units, batched,
  written), the call a user makes;
- psycopg: a script that COPYs the rows one write_row() at a time (JSON as Jsonb) into the
  same staging tables and runs the same merge statements;
- floor: a bare COPY of the same rows into the staging tables, no merge;
- COPY + plain INSERT: the bare COPY, then the staged units inserted into the stored table as
  they are (repeats skipped, no merge, no child rows): the server's own cost of storing the
  rows under the schema's indexes, which no merge can go below.

Then the same load is timed, rounds alternating, on the two roads a load takes, each beside
its floor: the rows that load stored (units, tags, parts, comments) copied with COPY in one
transaction, with the same index handling and the same closing ANALYZE:

- default load: into a memory that already holds rows (a small seed document), which keeps
  every index; the load lists the keys of the stored rows once, and the rows that meet none
  go by COPY straight into the stored tables; its floor copies into the same seeded,
  fully indexed schema;
- first load of an empty memory: its rows go by COPY straight into the stored tables (only
  the rows that repeat an earlier batch's identity are merged), the indexes the merge never
  reads are dropped and built after the rows; its floor drops the same indexes, copies, and
  builds them again;
- load into a memory holding half its rows (every second unit of the document, loaded before
  the timing): the load lists the stored rows' keys once, copies the new half straight and
  merges the stored half; its floor writes the same rows to the same pages of a memory
  holding the same half: each held unit's row written again in place, its child rows deleted
  and copied again, and the other half's rows (units and children) copied, fully indexed.

Beside each way's seconds this process's CPU seconds (every thread) and the server's are
printed (every process of the throwaway cluster, those that ended during the way included: the
postmaster's children), and for the half-held load and its floor the rows each wrote
(pg_stat_user_tables: inserted, updated, of those in place, deleted), which shows the two do
the same work.

The six ways take turns, the order reversed every other round, PAVIX_BENCH_TM_ROUNDS rounds
(default 5), each on a fresh database;
the range (min, median, max) of each way is printed, and the ratio of the medians beside its
target. With ``--baseline /path/to/before/.venv/bin/python`` the three loads are also timed
with that install, taking their turns with the others: before and after in one run, beside
the same floors. Each load of either install then runs in a child interpreter of its own
(this script with ``--child``).
Needs a server: PAVIX_TEST_DSN (scripts/bench.sh starts a throwaway one).
PAVIX_BENCH_TM_UNITS sets the number of units (default 100000; the issue's figure is 1000000).
"""

import argparse
import asyncio
import json
import os
import sys
import time
import uuid

import psycopg
from _corpus import corpus_dir
from _measured_run import (
    alternating_rounds,
    child_result,
    comparison_line,
    server_cpu_seconds,
    server_dsn,
    sized,
)
from psycopg.conninfo import make_conninfo
from psycopg.types.json import Jsonb

from pavix.data.structure import BaseStructure, Data
from pavix.db.connection import connect
from pavix.db.load import bulk_indexes, loading
from pavix.db.serialization import iter_serialized_units
from pavix.db.tables import schema
from pavix.importers import import_po

BATCH = 5000
UNIT_COLUMNS = (
    "load_id id unit_key source_text source_match_text placeholder_signature"
    " placeholder_index_version target_text source_locale target_locale status previous_source"
    " next_source project domain usage_count plural_variant plural_count plural_category"
    " extensions"
).split()


def units(count):
    base = []
    for path in sorted((corpus_dir() / "po").glob("*.po")):
        base += list(import_po(str(path)).data.values())
    data = {}
    repeat = 0
    while len(data) < count:
        for unit in base:
            if len(data) == count:
                break
            suffix = f" [{repeat}]"
            data[f"{repeat}:{len(data)}"] = Data(
                source=unit.source + suffix,
                target=unit.target + suffix if unit.target else None,
                comments=unit.comments,
                extensions=unit.extensions,
            )
        repeat += 1
    return BaseStructure(source_locale="en", target_locale="de", data=data)


def fresh_database(dsn):
    name = f"pavix_bench_{uuid.uuid4().hex[:10]}"
    with psycopg.connect(make_conninfo(dsn, dbname="postgres"), autocommit=True) as admin:
        admin.execute(f'CREATE DATABASE "{name}"')
    return name, make_conninfo(dsn, dbname=name)


def drop_database(dsn, name):
    with psycopg.connect(make_conninfo(dsn, dbname="postgres"), autocommit=True) as admin:
        admin.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')


async def staged(dsn, batches, flush):
    """Seconds to stage (and merge) every batch in one transaction on a fresh memory."""
    memory = await connect(dsn, min_size=1, pool_size=1)
    await memory.setup()
    try:
        async with memory._pools.writer.connection() as conn, conn.transaction():
            await loading.ensure_partition(conn, "en", memory._partitioned)
            await loading._create_temp_tables(conn)
            start = time.perf_counter()
            for batch in batches:
                await flush(memory, conn, batch)
            return time.perf_counter() - start
    finally:
        await memory.close()


async def psycopg_flush(memory, conn, batch):
    async with conn.cursor() as cur:
        await cur.execute(
            "TRUNCATE tmp_pavix_units, tmp_pavix_tags, tmp_pavix_parts, tmp_pavix_comments,"
            " tmp_pavix_unit_map"
        )
        async with cur.copy(loading._COPY_UNITS) as copy:
            for item in batch:
                row = item.unit
                values = [getattr(row, name) for name in UNIT_COLUMNS]
                values[-1] = Jsonb(values[-1])
                # Whether the translation maps to its source: a script leaves it unknown.
                await copy.write_row([*values, None])
        if any(item.comments for item in batch):
            async with cur.copy(loading._COPY_COMMENTS) as copy:
                for item in batch:
                    for comment in item.comments:
                        values = [
                            comment.load_id, comment.source_locale, comment.context,
                            comment.timestamp, comment.context_key, comment.system,
                            comment.project, comment.creator_id, Jsonb(comment.extensions),
                        ]  # fmt: skip
                        await copy.write_row(values)
        await cur.execute("SET LOCAL enable_seqscan = off; SET LOCAL jit = off")
        for statement in loading._MERGE_STATEMENTS:
            await cur.execute(statement)


async def floor_copy(memory, conn, batch, encoded):
    units_text, _, _, comments_text = encoded[id(batch)]
    async with conn.cursor() as cur:
        await cur.execute("TRUNCATE tmp_pavix_units, tmp_pavix_comments")
        async with cur.copy(loading._COPY_UNITS) as copy:
            await copy.write(units_text)
        if comments_text:
            async with cur.copy(loading._COPY_COMMENTS) as copy:
                await copy.write(comments_text)


async def storing_floor(memory, conn, batch, encoded):
    """The bare COPY, then the staged units inserted into the stored table as they are: what
    the server must do to store the rows under the schema's indexes, without any merge."""
    await floor_copy(memory, conn, batch, encoded)
    async with conn.cursor() as cur:
        await cur.execute(_PLAIN_INSERT)


_STORED_TABLES = ("translation_units", "unit_tags", "segment_parts", "unit_comments")

_WRITABLE_COLUMNS = """
SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position)
FROM information_schema.columns
WHERE table_schema = current_schema() AND table_name = %s AND is_generated = 'NEVER'
"""


async def dumped_tables(dsn):
    """The COPY text of every stored table of a loaded memory, generated columns left out."""
    dumps = {}
    async with await psycopg.AsyncConnection.connect(dsn) as conn:
        for table in _STORED_TABLES:
            columns = (await (await conn.execute(_WRITABLE_COLUMNS, (table,))).fetchone())[0]
            chunks = []
            async with conn.cursor().copy(
                f"COPY (SELECT {columns} FROM {table}) TO STDOUT"
            ) as copy:
                async for chunk in copy:
                    chunks.append(bytes(chunk))
            dumps[table] = (columns, b"".join(chunks))
    return dumps


SEED = BaseStructure(
    source_locale="en",
    target_locale="de",
    data={"seed": Data(source="A unit stored before the load", target="Eine Einheit")},
)
EMPTY = BaseStructure(source_locale="en", target_locale="de", data={})


def half_of(document, rest=False):
    """Every second unit of ``document`` from the first (the half a memory holds before the
    load), or with ``rest`` from the second (the half the load brings new)."""
    data = dict(list(document.data.items())[1 if rest else 0 :: 2])
    return BaseStructure(source_locale="en", target_locale="de", data=data)


_ROWS_WRITTEN = """
SELECT coalesce(sum(n_tup_ins), 0), coalesce(sum(n_tup_upd), 0),
       coalesce(sum(n_tup_hot_upd), 0), coalesce(sum(n_tup_del), 0)
FROM pg_stat_user_tables
"""


async def rows_written(memory):
    """(inserted, updated, of those in place, deleted) rows of every table of the memory so
    far, its writer's own counts flushed first."""
    async with memory._pools.writer.connection() as conn:
        await conn.execute("SELECT pg_stat_force_next_flush()")
        await conn.commit()
        await conn.execute("SELECT pg_stat_clear_snapshot()")
        row = await (await conn.execute(_ROWS_WRITTEN)).fetchone()
        return tuple(int(value) for value in row)


async def measured(dsn, memory, run):
    """``run()``'s wall seconds, this process's CPU seconds (every thread), the server's and
    the rows it wrote."""
    rows = await rows_written(memory)
    cpu = server_cpu_seconds(dsn)
    own = time.process_time()
    seconds = await run()
    own = time.process_time() - own
    cpu = server_cpu_seconds(dsn) - cpu
    after = await rows_written(memory)
    written = tuple(now - then for now, then in zip(after, rows, strict=True))
    return {"seconds": seconds, "cpu": own, "server_cpu": cpu, "rows": written}


async def prepared_memory(dsn, held):
    """A memory holding the document ``held`` (loaded before any timing)."""
    memory = await connect(dsn, min_size=1, pool_size=1)
    await memory.setup()
    await memory.load(held, progress=False)
    return memory


async def timed_load(dsn, document, held):
    memory = await prepared_memory(dsn, held)

    async def load():
        return (await memory.load(document, progress=False)).seconds

    try:
        return await measured(dsn, memory, load)
    finally:
        await memory.close()


async def memory_holding_rows(dsn, dumps):
    """A memory holding the rows of ``dumps`` (copied before any timing, their ids kept)."""
    memory = await connect(dsn, min_size=1, pool_size=1)
    await memory.setup()
    async with memory._pools.writer.connection() as conn:
        async with conn.transaction():
            await loading.ensure_partition(conn, "en", memory._partitioned)
        async with conn.transaction(), conn.cursor() as cur:
            await copy_rows(cur, dumps, _STORED_TABLES)
            await analyse_stored(cur)
    return memory


async def copy_rows(cur, dumps, tables):
    """The rows ``dumps`` holds for each of ``tables``, copied in."""
    for table in tables:
        columns, text = dumps[table]
        async with cur.copy(f"COPY {table} ({columns}) FROM STDIN") as copy:
            await copy.write(text)


async def analyse_stored(cur):
    """The ANALYZE a load ends with: the locale's partition and the child tables."""
    for table in (schema.partition_name_for_locale("en"), *_STORED_TABLES[1:]):
        await cur.execute(f'ANALYZE "{table}"')


async def rewrite_floor(dsn, held_dumps, new_dumps):
    """The half-held load's floor: in a memory holding the held half's rows (``held_dumps``),
    in one transaction, every held unit's row written again in place, the held units' child
    rows deleted and copied again, and the rows of the units not held copied
    (``new_dumps``), then the ANALYZE the load ends with."""
    memory = await memory_holding_rows(dsn, held_dumps)

    async def rewrite():
        async with memory._pools.writer.connection() as conn:
            start = time.perf_counter()
            async with conn.transaction(), conn.cursor() as cur:
                await cur.execute("UPDATE translation_units SET target_text = target_text")
                for table in _STORED_TABLES[1:]:
                    await cur.execute(f"DELETE FROM {table}")
                await copy_rows(cur, held_dumps, _STORED_TABLES[1:])
                await copy_rows(cur, new_dumps, _STORED_TABLES)
                await analyse_stored(cur)
            return time.perf_counter() - start

    try:
        return await measured(dsn, memory, rewrite)
    finally:
        await memory.close()


async def copy_floor(dsn, dumps, held):
    """Seconds to COPY the stored rows of a load in one transaction, with the index handling
    and the ANALYZE the load's own road has, and the commit (with the server's CPU)."""
    memory = await prepared_memory(dsn, held)
    # The load's own rule: only a bulk load into an empty memory drops and rebuilds.
    rebuild = not held.data and _stored_units(dumps) >= bulk_indexes.BULK_LOAD_ROWS

    async def copied():
        async with memory._pools.writer.connection() as conn:
            start = time.perf_counter()
            async with conn.transaction(), conn.cursor() as cur:
                if rebuild:
                    for name in schema.BULK_REBUILT_INDEXES:
                        await cur.execute(f"DROP INDEX IF EXISTS {name}")
                await copy_rows(cur, dumps, _STORED_TABLES)
                if rebuild:
                    await cur.execute("SET LOCAL maintenance_work_mem = '256MB'")
                    for statement in schema.BULK_REBUILT_INDEXES.values():
                        await cur.execute(statement)
                await analyse_stored(cur)
            return time.perf_counter() - start

    try:
        return await measured(dsn, memory, copied)
    finally:
        await memory.close()


def _stored_units(dumps):
    return dumps["translation_units"][1].count(b"\n")


def on_fresh_database(dsn, run):
    name, database = fresh_database(dsn)
    try:
        return asyncio.run(run(database))
    finally:
        drop_database(dsn, name)


def spread(values):
    ordered = sorted(values)
    return ordered[0], ordered[len(ordered) // 2], ordered[-1]


_INSERTED_COLUMNS = ", ".join(UNIT_COLUMNS[1:])
_PLAIN_INSERT = (
    f"INSERT INTO translation_units ({_INSERTED_COLUMNS})"
    f" SELECT {_INSERTED_COLUMNS} FROM tmp_pavix_units ON CONFLICT DO NOTHING"
)


# What each load road's memory holds before the load, by the name a child is given.
HELD = {
    "default load (memory in use)": lambda document: SEED,
    "first load (empty memory)": lambda document: EMPTY,
    "load into half held": half_of,
}


def child_load(dsn, count, road):
    """One load of ``road`` with the install running this script, timed; printed as JSON."""
    document = units(count)
    held = HELD[road](document)
    result = on_fresh_database(dsn, lambda database: timed_load(database, document, held))
    print(json.dumps(result), flush=True)


def dumped_load_of(dsn, document):
    """The rows a load of ``document`` into an empty memory stores (the load not timed)."""

    async def dumped(database):
        await timed_load(database, document, EMPTY)
        return await dumped_tables(database)

    return on_fresh_database(dsn, dumped)


def _lines(dumps, table):
    return dumps[table][1].decode().splitlines(keepends=True)


# Columns a merge may change in a stored row (or that differ from load to load): a unit's row
# without them is what its identity is made from.
_MERGED_COLUMNS = {"id", "unit_key", "usage_count", "created_at", "updated_at", "extensions"}


def _identities(dumps):
    """(identity, id, line) of every unit row of ``dumps``."""
    columns = [name.strip('"') for name in dumps["translation_units"][0].split(", ")]
    kept = [i for i, name in enumerate(columns) if name not in _MERGED_COLUMNS]
    at_id = columns.index("id")
    for line in _lines(dumps, "translation_units"):
        fields = line.rstrip("\n").split("\t")
        yield tuple(fields[i] for i in kept), fields[at_id], line


def rows_not_held(stored, held):
    """The rows of ``stored`` (a load's whole result) whose units a memory holding ``held``
    lacks: a unit is held when ``held`` has a unit of its identity (the load merges it); a
    child row goes with its unit."""
    held_units = {identity for identity, _, _ in _identities(held)}
    new_ids = set()
    units = []
    for identity, unit_id, line in _identities(stored):
        if identity not in held_units:
            new_ids.add(unit_id)
            units.append(line)
    kept = {"translation_units": (stored["translation_units"][0], "".join(units).encode())}
    for table in _STORED_TABLES[1:]:
        columns, _ = stored[table]
        position = [name.strip('"') for name in columns.split(", ")].index("unit_id")
        lines = [line for line in _lines(stored, table) if line.split("\t")[position] in new_ids]
        kept[table] = (columns, "".join(lines).encode())
    return kept


def shown_way(label, runs):
    """A way's seconds and server CPU seconds (min / median / max) and the rows it wrote."""
    seconds = spread([run["seconds"] for run in runs])
    own = spread([run["cpu"] for run in runs])
    cpu = spread([run["server_cpu"] for run in runs])
    inserted, updated, hot, deleted = runs[0]["rows"]
    return (
        f"    {label:30} {seconds[0]:6.2f} {seconds[1]:6.2f} {seconds[2]:6.2f} s;"
        f" CPU here {own[0]:6.2f} {own[1]:6.2f} {own[2]:6.2f} s;"
        f" server CPU {cpu[0]:6.2f} {cpu[1]:6.2f} {cpu[2]:6.2f} s;"
        f" rows inserted {inserted}, updated {updated} ({hot} in place), deleted {deleted}"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--baseline", help="the interpreter of the install before")
    parser.add_argument("--child", choices=sorted(HELD), help=argparse.SUPPRESS)
    options = parser.parse_args()
    dsn = server_dsn()
    count = sized(int(os.environ.get("PAVIX_BENCH_TM_UNITS", "100000")), 300)
    if options.child:
        child_load(dsn, count, options.child)
        return
    document = units(count)
    rows = list(iter_serialized_units(document))
    batches = [loading._deduplicate_batch(rows[i : i + BATCH]) for i in range(0, len(rows), BATCH)]
    encoded = {id(batch): loading._db.encode_copy_batch(batch) for batch in batches}
    results = {}
    results["pavix load"] = on_fresh_database(
        dsn, lambda database: timed_load(database, document, EMPTY)
    )["seconds"]
    for label, flush in (
        ("psycopg script", psycopg_flush),
        ("bare COPY (floor)", lambda m, c, b: floor_copy(m, c, b, encoded)),
        ("COPY + plain INSERT", lambda m, c, b: storing_floor(m, c, b, encoded)),
    ):
        name, database = fresh_database(dsn)
        try:
            results[label] = asyncio.run(staged(database, batches, flush))
        finally:
            drop_database(dsn, name)

    # The rows each load stores, dumped once from loads into empty memories (not timed).
    half = half_of(document)
    stored = dumped_load_of(dsn, document)
    held_rows = dumped_load_of(dsn, half)
    new_rows = rows_not_held(stored, held_rows)
    rounds = sized(int(os.environ.get("PAVIX_BENCH_TM_ROUNDS", "5")), 1)
    ways = {
        "default load (memory in use)": lambda db: timed_load(db, document, SEED),
        "COPY, indexes kept": lambda db: copy_floor(db, stored, SEED),
        "first load (empty memory)": lambda db: timed_load(db, document, EMPTY),
        "COPY, drop and rebuild": lambda db: copy_floor(db, stored, EMPTY),
        "load into half held": lambda db: timed_load(db, document, half),
        "rewrite, same rows and pages": lambda db: rewrite_floor(db, held_rows, new_rows),
    }
    runs = {label: lambda way=way: on_fresh_database(dsn, way) for label, way in ways.items()}
    if options.baseline:
        # Both installs load in a child interpreter of their own, neither beside this
        # process's heap of rows.
        for road in HELD:
            for label, python in ((road, sys.executable), (f"before: {road}", options.baseline)):
                runs[label] = lambda road=road, python=python: child_result(
                    python, __file__, "--child", road
                )
    load_before = " ".join(f"{value:.2f}" for value in os.getloadavg())
    timings = alternating_rounds(runs, rounds)
    load_after = " ".join(f"{value:.2f}" for value in os.getloadavg())
    print(f"{len(rows)} rows (schema version {schema.CURRENT_VERSION}), batches of {BATCH}")
    for label, seconds in results.items():
        print(f"  {label:26} {seconds:8.2f} s  {len(rows) / seconds:10.0f} rows/s")
    load = results["pavix load"]
    print(
        f"  pavix load / bare COPY throughput: {results['bare COPY (floor)'] / load:.2f}"
        " (target >= 0.50)"
    )
    print(
        f"  pavix load / psycopg script throughput: {results['psycopg script'] / load:.2f}"
        " (target >= 3.00)"
    )
    print(
        "  pavix load / COPY + plain INSERT throughput:"
        f" {results['COPY + plain INSERT'] / load:.2f}"
    )
    print(
        f"  load roads, n = {rounds} rounds, ways alternating, min / median / max;"
        f" load average {load_before} -> {load_after}:"
    )
    for label, values in timings.items():
        print(shown_way(label, values))
    for load_label, floor_label in (
        ("default load (memory in use)", "COPY, indexes kept"),
        ("first load (empty memory)", "COPY, drop and rebuild"),
        ("load into half held", "rewrite, same rows and pages"),
    ):
        floor = [run["seconds"] for run in timings[floor_label]]
        floor_cpu = spread([run["server_cpu"] for run in timings[floor_label]])[1]
        floor_own = spread([run["cpu"] for run in timings[floor_label]])[1]
        labels = [load_label] + ([f"before: {load_label}"] if options.baseline else [])
        for label in labels:
            seconds = [run["seconds"] for run in timings[label]]
            cpu = spread([run["server_cpu"] for run in timings[label]])[1]
            own = spread([run["cpu"] for run in timings[label]])[1]
            print(
                f"  {label} / {floor_label}: wall {spread(seconds)[1] / spread(floor)[1]:.2f}"
                f" (target <= 1.30), server CPU {cpu / floor_cpu:.2f},"
                f" CPU here + server {(own + cpu) / (floor_own + floor_cpu):.2f}"
            )
            print("  " + comparison_line(label, seconds, floor, floor_label))


if __name__ == "__main__":
    sys.exit(main())
