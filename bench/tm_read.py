"""Translation memory read: pavix beside the psycopg script a user would write, in one run.

A fresh memory is loaded with the corpus catalogues repeated with distinct keys and sources
(tm_load's units, comments included). Then every unit of the locale pair is read back:

- pavix `stream` (batches of 1000 through a server-side cursor) and `to_document`;
- psycopg: the same statements (the unit rows through a server-side cursor, 1000 at a time,
  then their tags, parts and comments), each row built into the same `Data` records in
  Python, JSON columns decoded by psycopg.

- the psycopg script's fetches alone, no record built: how much of the script's time is the
  server and the wire as that script asks them.

The four ways alternate over the same memory, the order reversed every other round, three
rounds; printed: the median and range of each and the ratio of the medians.
Target: pavix at least 5x the psycopg script's throughput. Needs a server: PAVIX_TEST_DSN
(scripts/bench.sh starts a throwaway one). PAVIX_BENCH_TM_UNITS sets the number of units
(default 100000; the issue's figure is 1000000).
"""

import asyncio
import os
import statistics
import sys

import psycopg
from _measured_run import (
    alternating_rounds,
    comparison_line,
    machine_load,
    server_dsn,
    shown,
    sized,
    timed,
)
from tm_load import drop_database, fresh_database, units

from pavix.data.structure import (
    AdjacentContext,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    Tags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.db import queries
from pavix.db.connection import connect

BATCH = 1000
TARGET = 5.0
ROUNDS = sized(3, 1)


def text_dict(value):
    if not isinstance(value, dict):
        return {}
    return {k: "" if v is None else v if isinstance(v, str) else str(v) for k, v in value.items()}


def optional_int(value):
    if value is None or isinstance(value, (float, list, dict)):
        return None
    if isinstance(value, str):
        return int(value) if value.strip() else None
    return int(value)


def context(source, payload):
    payload = payload if isinstance(payload, dict) else {}
    if not source and not payload:
        return None
    return AdjacentContext(
        unit_id=payload.get("unit_id"),
        source=source or None,
        target=payload.get("target"),
        extensions=text_dict(payload.get("extensions")),
    )


def enum_or(enum, text, fallback):
    try:
        return enum(text)
    except ValueError:
        return fallback


def python_unit(row, tags, parts, comments):
    """What a user's script makes of one unit row and its child rows."""
    (_, key, source, target, _, _, status, prev, nxt, usage, variant, count, category, ext) = row[
        :14
    ]
    project, domain = row[14], row[15]
    ext = ext if isinstance(ext, dict) else {}
    meta = ext.get("_pavix_meta") if isinstance(ext.get("_pavix_meta"), dict) else {}
    plural = None
    if ext.get("_pavix_plural_present") is True or variant or count is not None or category:
        plural = Plural(
            variant=variant,
            count=count,
            category=enum_or(PluralCategory, category, None) if category else None,
            extensions=text_dict(ext.get("_pavix_plural_extensions")),
        )
    tag_data = None
    if tags or parts:
        presence = ext.get("_pavix_tag_original_text_presence") or {}
        maps = ({}, {})
        for t in tags:
            side = "source" if t[11] else "target"
            original = t[9] or ("" if t[2] in (presence.get(side) or ()) else None)
            maps[0 if t[11] else 1][t[2]] = TieData(
                id=t[2],
                type=enum_or(TieType, t[3], TieType.CUSTOM_STANDALONE),
                attributes=text_dict(t[10]),
                attribute_data=t[6],
                position=t[4],
                order=t[5],
                pair_id=t[7] or None,
                original_name=t[8] or None,
                original_text=original,
            )
        sides = ([], [])
        for p in parts:
            sides[0 if p[2] else 1].append(CodePart(p[5]) if p[4] == "code" else TextPart(p[5]))
        tag_data = Tags(
            source_tag_map=maps[0],
            target_tag_map=maps[1],
            source_parts=sides[0],
            target_parts=sides[1],
        )
    notes = []
    for c in comments:
        origin = None
        if c[5] or c[6] or c[7]:
            origin = Origin(system=c[5] or None, project=c[6] or None, creator_id=c[7] or None)
        notes.append(
            Comment(
                context=c[2],
                timestamp=c[3] or None,
                origin=origin,
                context_key=c[4] or None,
                extensions=text_dict(c[8]),
            )
        )
    extensions = {k: v for k, v in text_dict(ext).items() if not k.startswith("_pavix_")}
    if project:
        extensions["project"] = project
    if domain:
        extensions["domain"] = domain
    return key, Data(
        source=source,
        target=target,
        plural=plural,
        tags=tag_data,
        meta=Meta(
            usage_count=usage if usage != 0 else optional_int(meta.get("usage_count")),
            last_used=meta.get("last_used"),
            first_used=meta.get("first_used"),
            created=meta.get("created"),
            updated=meta.get("updated"),
            max_length=optional_int(meta.get("max_length")),
            min_length=optional_int(meta.get("min_length")),
            extensions=text_dict(meta.get("extensions")),
        ),
        status=enum_or(TranslationStatus, status, TranslationStatus.UNKNOWN),
        comments=notes,
        previous_context=context(prev, ext.get("_pavix_previous_context")),
        next_context=context(nxt, ext.get("_pavix_next_context")),
        extensions=extensions,
    )


async def psycopg_read(dsn, build=True):
    count = 0
    async with await psycopg.AsyncConnection.connect(dsn) as conn:
        async with conn.cursor(name="bench_read") as cursor:
            await cursor.execute(queries.FETCH_UNITS_QUERY, ("en", "de"))
            while rows := await cursor.fetchmany(BATCH):
                ids = [row[0] for row in rows]
                children = []
                for statement in (
                    queries.FETCH_TAGS_FOR_UNITS_QUERY,
                    queries.FETCH_PARTS_FOR_UNITS_QUERY,
                    queries.FETCH_COMMENTS_FOR_UNITS_QUERY,
                ):
                    grouped = {unit_id: [] for unit_id in ids}
                    async with conn.cursor() as child:
                        await child.execute(statement, (ids,))
                        for row in await child.fetchall():
                            grouped[row[0]].append(row)
                    children.append(grouped)
                for row in rows:
                    if build:
                        python_unit(row, *(grouped[row[0]] for grouped in children))
                    count += 1
    return count


async def fetch_floor(dsn):
    return await psycopg_read(dsn, build=False)


async def pavix_stream(dsn):
    memory = await connect(dsn, min_size=1, pool_size=1)
    count = 0
    try:
        async with memory.stream(
            source_locale="en", target_locale="de", batch_size=BATCH
        ) as stream:
            async for _ in stream:
                count += 1
    finally:
        await memory.close()
    return count


async def pavix_document(dsn):
    memory = await connect(dsn, min_size=1, pool_size=1)
    try:
        document = await memory.to_document(source_locale="en", target_locale="de")
    finally:
        await memory.close()
    return len(document.data)


def read_all(reader, dsn, expected):
    """A way for alternating_rounds: one whole read, checked to bring every stored unit."""

    def run():
        read = asyncio.run(reader(dsn))
        assert read == expected, (reader.__name__, read, expected)

    return timed(run)


def main():
    dsn = server_dsn()
    count = sized(int(os.environ.get("PAVIX_BENCH_TM_UNITS", "100000")), 300)
    name, database = fresh_database(dsn)
    try:

        async def load():
            memory = await connect(database, min_size=1, pool_size=1)
            await memory.setup()
            try:
                await memory.load(units(count), progress=False)
            finally:
                await memory.close()

        asyncio.run(load())
        with psycopg.connect(database) as conn:
            # Repeated units of the corpus are merged into one row by the load.
            (stored,) = conn.execute("SELECT count(*) FROM translation_units").fetchone()
        readers = {
            "pavix stream": pavix_stream,
            "pavix to_document": pavix_document,
            "psycopg script": psycopg_read,
            "script fetches only": fetch_floor,
        }
        seconds = alternating_rounds(
            {label: read_all(reader, database, stored) for label, reader in readers.items()},
            ROUNDS,
        )
    finally:
        drop_database(dsn, name)
    print(f"{stored} units read back ({count} loaded), batches of {BATCH}, {ROUNDS} rounds")
    for label, values in seconds.items():
        rate = stored / statistics.median(values)
        print(f"  {label:20} {shown(values)}  {rate:10.0f} units/s")
    reference = seconds["psycopg script"]
    floor = statistics.median(reference) / statistics.median(seconds["script fetches only"])
    print(f"  psycopg script / its fetches alone: {floor:.2f}")
    for label in ("pavix stream", "pavix to_document"):
        line = comparison_line(
            f"  {label}", seconds[label], reference, "psycopg script", f">= {TARGET:.2f}x"
        )
        print(f"{line}; {machine_load()}")


if __name__ == "__main__":
    sys.exit(main())
