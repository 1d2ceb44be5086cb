"""Reading units back: documents, single units, multilingual documents and the unit stream."""

import asyncio
import dataclasses
import json
import os
from types import SimpleNamespace

import psycopg
import pytest
from psycopg.pq import TransactionStatus
from tm_documents import commented, document, unit

from pavix.data.structure import AdjacentContext, Tags, TargetData, TranslationStatus
from pavix.db import operations
from pavix.db.connection import connect
from pavix.importers import import_po, import_xliff


def as_read_back(data):
    """A unit as the stored rows give it back, from its description of what changes."""
    copy = dataclasses.replace(data)
    tags = data.tags
    if tags is not None:
        maps = {}
        for side in ("source_tag_map", "target_tag_map"):
            maps[side] = {
                key: dataclasses.replace(
                    tie,
                    id=key,
                    pair_id=tie.pair_id or None,
                    original_name=tie.original_name or None,
                )
                for key, tie in getattr(tags, side).items()
            }
        empty = not (maps["source_tag_map"] or maps["target_tag_map"])
        empty = empty and not (tags.source_parts or tags.target_parts)
        copy.tags = (
            None
            if empty
            else Tags(**maps, source_parts=tags.source_parts, target_parts=tags.target_parts)
        )
    comments = []
    for comment in data.comments:
        origin = comment.origin
        if origin is not None:
            fields = {
                name: getattr(origin, name) or None for name in ("system", "project", "creator_id")
            }
            origin = dataclasses.replace(origin, **fields, extensions={})
            origin = None if not any(fields.values()) else origin
        comments.append(
            dataclasses.replace(
                comment,
                timestamp=comment.timestamp or None,
                context_key=comment.context_key or None,
                origin=origin,
            )
        )
    copy.comments = sorted(comments, key=repr)
    for side in ("previous_context", "next_context"):
        context = getattr(data, side)
        if context is not None:
            context = dataclasses.replace(context, source=context.source or None)
            if not (context.source or context.unit_id or context.target or context.extensions):
                context = None
        setattr(copy, side, context)
    return copy


@pytest.mark.parametrize("kind", ["po", "xliff"])
def test_loaded_documents_read_back_as_they_were(memory, sql, corpus, kind):
    memory.setup_sync()
    if kind == "po":
        doc = import_po(str(corpus / "po" / "glib20.fr.po"))
    else:
        doc = import_xliff(str(corpus / "xliff" / "glib20.pl.xlf"))
    memory.load_sync(doc, progress=False)
    back = memory.to_document_sync(
        source_locale=doc.source_locale, target_locale=doc.target_locale or ""
    )
    assert back.source_locale == doc.source_locale and back.target_locale == doc.target_locale
    assert list(back.data) == sorted(back.data, key=lambda key: key.encode())
    merged = {key for (key,) in sql("SELECT unit_key FROM translation_units WHERE usage_count > 0")}
    compared = 0
    for key, data in back.data.items():
        if key in merged:  # merged rows read back their raised usage count
            continue
        data.comments = sorted(data.comments, key=repr)
        assert data == as_read_back(doc.data[key]), key
        compared += 1
    assert compared > 0.8 * len(doc.data)
    first = next(iter(back.data))
    assert memory.unit_sync(first, source_locale=doc.source_locale) == back.data[first]


def test_the_newest_translation_of_a_key_is_read(memory):
    memory.setup_sync()
    memory.load_sync(document([("k1", "Hello", "Hallo")]), progress=False)
    memory.load_sync(document([("k1", "Hello", "Servus")]), progress=False)
    back = memory.to_document_sync(source_locale="en", target_locale="de")
    assert back.data["k1"].target == "Servus"
    assert memory.unit_sync("k1").target == "Servus"
    with pytest.raises(KeyError) as caught:
        memory.unit_sync("k1", target_locale="fr")
    assert caught.value.args == ("k1",)


def test_without_tags_units_come_back_bare_but_with_comments(memory, corpus):
    memory.setup_sync()
    doc = document([("k", unit("a", "b", comments=[commented("note")]))])
    memory.load_sync(doc, progress=False)
    back = memory.unit_sync("k", include_tags=False)
    assert back.tags is None and [c.context for c in back.comments] == ["note"]


def target(text, status=TranslationStatus.TRANSLATED):
    from pavix.data.structure import Meta

    return TargetData(
        text=text, status=status, tags=None, plural=None, meta=Meta(), comments=[], extensions={}
    )


def test_multilingual_read_folds_the_rows_of_a_unit(memory):
    memory.setup_sync()
    multi = unit(
        "Hello",
        None,
        targets={"pt_BR": target("Olá"), "de": target("Hallo")},
        previous_context=AdjacentContext(unit_id="p", source="Intro", target=None, extensions={}),
    )
    memory.load_sync(document([("k", multi), ("solo", "Bye", None)], "en", None), progress=False)
    memory.load_sync(document([("k", "Hello", None)], "en", None), progress=False)
    back = memory.to_multilingual_document_sync(source_locale="en")
    assert back.target_locale is None
    assert back.target_locales == ("de", "pt_BR") and back.target_languages == ("de", "pt")
    # The untranslated row has no previous source: another identity, sorted first.
    assert list(back.data) == ["k", "k#2", "solo"]
    assert back.data["k"].targets == {} and back.data["k"].previous_context is None
    folded = back.data["k#2"]
    assert {locale: t.text for locale, t in folded.targets.items()} == {
        "de": "Hallo",
        "pt_BR": "Olá",
    }
    assert folded.previous_context.source == "Intro" and folded.target is None
    only_de = memory.to_multilingual_document_sync(source_locale="en", target_locales=["de"])
    assert only_de.target_locales == ("de",) and list(only_de.data) == ["k"]
    assert only_de.data["k"].targets["de"].text == "Hallo"


def test_multilingual_keys_never_take_a_stored_key(memory):
    """Three units stored under "welcome" and one under "welcome#2": the later units of
    "welcome" pass over the stored "welcome#2", which keeps its own key."""
    memory.setup_sync()
    for key, source in (("welcome", "A"), ("welcome", "B"), ("welcome", "C"), ("welcome#2", "D")):
        memory.load_sync(document([(key, source, source.lower())]), progress=False)
    back = memory.to_multilingual_document_sync(source_locale="en")
    assert {key: data.source for key, data in back.data.items()} == {
        "welcome": "A",
        "welcome#3": "B",
        "welcome#4": "C",
        "welcome#2": "D",
    }
    assert list(back.data) == ["welcome", "welcome#3", "welcome#4", "welcome#2"]


def test_a_locale_met_twice_in_one_unit_splits_its_rows_into_units(memory):
    memory.setup_sync()
    memory.load_sync(document([("k", "Hello", "Hallo")]), progress=False)
    memory.load_sync(document([("k", "Hello", "Servus")]), progress=False)
    memory.load_sync(document([("k", "Hello", "Bonjour")], target_locale="fr"), progress=False)
    back = memory.to_multilingual_document_sync(source_locale="en")
    targets = {
        key: {locale: t.text for locale, t in data.targets.items()}
        for key, data in back.data.items()
    }
    assert targets == {"k": {"de": "Hallo"}, "k#2": {"de": "Servus"}, "k#3": {"fr": "Bonjour"}}


async def _stream_all(dsn, **arguments):
    memory = await connect(dsn, min_size=1, pool_size=2)
    try:
        async with memory.stream(**arguments) as stream:
            return [pair async for pair in stream]
    finally:
        await memory.close()


def open_transactions(dsn):
    with psycopg.connect(dsn, autocommit=True) as conn:
        return conn.execute(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
            " AND state LIKE 'idle in transaction%%' AND pid <> pg_backend_pid()"
        ).fetchone()[0]


@pytest.mark.parametrize("batch_size", [1, 7, 1000])
def test_stream_hands_out_every_unit_once_in_key_order(memory, fresh_dsn, batch_size):
    memory.setup_sync()
    doc = document([(f"k{i:03}", f"s{i}", f"t{i}") for i in range(50)])
    memory.load_sync(doc, progress=False)
    pairs = asyncio.run(
        _stream_all(fresh_dsn, source_locale="en", target_locale="de", batch_size=batch_size)
    )
    assert [key for key, _ in pairs] == sorted(doc.data)
    assert all(data.target == doc.data[key].target for key, data in pairs)


@pytest.mark.parametrize("batch_size", [1, 7, 1000])
def test_stream_reads_a_batch_per_round_trip(memory, fresh_dsn, batch_size):
    """The server-side cursor is asked for batch_size rows at a time: after the first unit,
    the rest of its batch is already in hand and the cursor stands after it."""
    memory.setup_sync()
    memory.load_sync(document([(f"k{i:03}", f"s{i}", "t") for i in range(50)]), progress=False)

    async def first_batch():
        handle = await connect(fresh_dsn, min_size=1, pool_size=1)
        async with handle.stream(
            source_locale="en", target_locale="de", batch_size=batch_size
        ) as stream:
            await stream.__anext__()
            held = len(stream._pending)
            cursor = await stream._connection.execute("FETCH ALL FROM pavix_stream")
            left = len(await cursor.fetchall())
        await handle.close()
        return held, left

    in_batch = min(batch_size, 50)
    assert asyncio.run(first_batch()) == (in_batch - 1, 50 - in_batch)


def test_stream_closed_early_gives_its_connection_back(memory, fresh_dsn):
    memory.setup_sync()
    memory.load_sync(document([(f"k{i}", f"s{i}", "t") for i in range(20)]), progress=False)

    async def first_then_close():
        handle = await connect(fresh_dsn, min_size=1, pool_size=1)
        stream = handle.stream(source_locale="en", target_locale="de", batch_size=5)
        key, _ = await stream.__anext__()
        held = open_transactions(fresh_dsn)
        await stream.aclose()
        await stream.aclose()
        # The pool's only connection is back: another read can borrow it.
        document_back = await handle.to_document(source_locale="en", target_locale="de")
        await handle.close()
        return key, held, len(document_back.data)

    key, held, count = asyncio.run(first_then_close())
    assert (key, held, count) == ("k0", 1, 20)
    assert open_transactions(fresh_dsn) == 0


def test_stream_after_a_failed_child_fetch_closes_without_close(memory, fresh_dsn, monkeypatch):
    memory.setup_sync()
    memory.load_sync(document([("k1", "a", "b")]), progress=False)

    async def failing(self, units, include_tags, connection=None):
        await connection.execute("SELECT 1/0")

    async def run():
        handle = await connect(fresh_dsn, min_size=1, pool_size=1)
        monkeypatch.setattr(operations.TranslationMemory, "_children_for_units", failing)
        stream = handle.stream(source_locale="en", target_locale="de")
        with pytest.raises(psycopg.errors.DivisionByZero):
            await stream.__anext__()
        await stream.aclose()  # the transaction has failed: no CLOSE may be sent
        monkeypatch.undo()
        back = await handle.to_document(source_locale="en", target_locale="de")
        await handle.close()
        return list(back.data)

    assert asyncio.run(run()) == ["k1"]


@pytest.mark.parametrize("pipeline", [True, False])
def test_stream_whose_child_rows_cannot_be_read_gives_its_connection_back(
    memory, fresh_dsn, sql, pipeline
):
    memory.setup_sync()
    memory.load_sync(document([("k1", "a", "b")]), progress=False)
    sql("ALTER TABLE unit_comments RENAME TO unit_comments_away")

    async def run():
        handle = await connect(fresh_dsn, min_size=1, pool_size=1, pipeline=pipeline)
        stream = handle.stream(source_locale="en", target_locale="de")
        # A table of the memory missing: the memory's own error, the server's as its cause.
        with pytest.raises(RuntimeError, match="holds no translation memory") as caught:
            await stream.__anext__()
        assert isinstance(caught.value.__cause__, psycopg.errors.UndefinedTable)
        await stream.aclose()
        async with handle._pools.reader.connection() as conn:
            await conn.execute("ALTER TABLE unit_comments_away RENAME TO unit_comments")
        back = await handle.to_document(source_locale="en", target_locale="de")
        await handle.close()
        return list(back.data)

    assert asyncio.run(run()) == ["k1"]
    assert open_transactions(fresh_dsn) == 0


def test_stream_hands_out_the_rest_of_a_batch_after_a_failing_unit(memory, fresh_dsn, sql):
    memory.setup_sync()
    memory.load_sync(document([(f"k{i}", f"s{i}", "t") for i in range(4)]), progress=False)
    # A meta length that is no decimal integer cannot be rebuilt into a unit.
    sql(
        "UPDATE translation_units SET extensions ="
        """ '{"_pavix_meta": {"max_length": "twelve"}}' WHERE unit_key = 'k1'"""
    )

    async def run():
        handle = await connect(fresh_dsn, min_size=1)
        seen = []
        async with handle.stream(source_locale="en", target_locale="de", batch_size=10) as stream:
            while True:
                try:
                    key, _ = await stream.__anext__()
                except StopAsyncIteration:
                    break
                except ValueError as error:
                    key = str(error)
                seen.append(key)
        await handle.close()
        return seen

    failure = "invalid literal for int() with base 10: 'twelve'"
    assert asyncio.run(run()) == ["k0", failure, "k2", "k3"]


def test_stream_refuses_batch_sizes_below_one():
    with pytest.raises(ValueError, match="batch_size must be at least 1"):
        operations.TranslationMemory(None, True).stream(
            source_locale="en", target_locale="de", batch_size=0
        )


def test_stream_gives_its_connection_back_even_when_closing_the_cursor_fails():
    events = []

    class Cursor:
        async def close(self):
            events.append("cursor closed")
            raise OSError("connection lost")

    class Connection:
        pgconn = SimpleNamespace(transaction_status=TransactionStatus.INTRANS)

        async def rollback(self):
            events.append("rolled back")

    class Pool:
        async def putconn(self, conn):
            events.append("given back")

    pools = SimpleNamespace(writer=Pool(), reader=Pool())
    stream = operations.TranslationMemory(pools, True).stream(
        source_locale="en", target_locale="de"
    )
    stream._connection, stream._cursor = Connection(), Cursor()
    with pytest.raises(OSError):
        asyncio.run(stream.aclose())
    assert events == ["cursor closed", "rolled back", "given back"]
    assert stream._connection is None


def test_copy_text_escapes_survive_the_round_trip(memory):
    from pavix.data.structure import Meta

    tricky = "tab\there \\backslash\\ new\nline carriage\rreturn \\N \\t"
    data = unit(
        tricky,
        tricky + " (de)",
        extensions={"note": tricky, "ключ": "значение"},
        comments=[commented(tricky, project="p\tq")],
        meta=Meta(usage_count=None, last_used=tricky),
    )
    memory.setup_sync()
    memory.load_sync(document([(tricky, data)]), progress=False)
    back = memory.unit_sync(tricky)
    assert (back.source, back.target) == (tricky, tricky + " (de)")
    assert back.extensions == {"note": tricky, "ключ": "значение", "project": "p\tq"}
    assert back.comments[0].context == tricky and back.meta.last_used == tricky


# The address sanitizer's quarantine and shadow memory add hundreds of megabytes of their own.
@pytest.mark.skipif(
    os.environ.get("PAVIX_SANITIZE") == "1", reason="peak memory is not comparable under ASan"
)
def test_stream_of_a_million_units_stays_flat(memory, fresh_dsn, sql, tmp_path):
    """A million stored units, streamed by a child process in batches of 1000: every unit
    once and in key order, and the process grows by far less than the units would take if
    any batch were kept (a thousand units' worth is the bound)."""
    count = 1_000_000
    memory.setup_sync()
    # A few units with child rows through the loader, the rest written by the server itself
    # (without source texts, which would only cost trigram index entries here).
    memory.load_sync(
        document(
            [(f"k{i:07}", unit(f"s{i}", f"t{i}", comments=[commented("c")])) for i in range(3)]
        ),
        progress=False,
    )
    sql(
        """INSERT INTO translation_units (unit_key, source_text, source_match_text,
            placeholder_signature, target_text, source_locale, target_locale, extensions)
        SELECT 'k' || lpad(g::text, 7, '0'), '', '', '', 'target text number ' || g, 'en', 'de',
            '{"note": "stored by the server"}'
        FROM generate_series(3, %s) AS g""",
        (count - 1,),
    )
    script = tmp_path / "stream.py"
    script.write_text(
        f"""
import asyncio

from pavix.db.connection import connect


def rss_kib(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])


async def main():
    memory = await connect({fresh_dsn!r}, min_size=1)
    streamed, ordered, last, early = 0, True, "", None
    async with memory.stream(source_locale="en", target_locale="de", batch_size=1000) as stream:
        async for key, data in stream:
            ordered = ordered and key > last
            last = key
            streamed += 1
            if streamed == 5000:
                early = rss_kib("VmRSS:")
    await memory.close()
    print(streamed, ordered, last, rss_kib("VmHWM:") - early)


asyncio.run(main())
"""
    )
    import subprocess
    import sys

    done = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, check=True)
    streamed, ordered, last, growth_kib = done.stdout.split("\n")[-2].split()
    assert (int(streamed), ordered, last) == (count, "True", f"k{count - 1:07}")
    assert int(growth_kib) < 16 * 1024


def json_text(value):
    """A stored JSON value as a unit extension reads it: nested values as compact JSON."""
    if value is None:
        return ""
    if isinstance(value, (list, dict)):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    return str(value)


@pytest.mark.parametrize(
    "stored_json",
    [
        '{"n": 0.5, "big": 123456789012345678901234, "neg": -7}',
        '{"e": "caf\\u00e9 \\ud83d\\ude00 \\"q\\"", "l": [1, "x"], "t": true, "z": null}',
        '{"deep": {"a": {"b": [null, 1.5e300]}}}',
    ],
)
def test_stored_json_of_any_shape_reads_as_the_json_module_reads_it(memory, sql, stored_json):
    memory.setup_sync()
    memory.load_sync(document([("k", "s", "t")]), progress=False)
    sql("UPDATE translation_units SET extensions = %s::jsonb", (stored_json,))
    ((text,),) = sql("SELECT extensions::text FROM translation_units")
    expected = {key: json_text(value) for key, value in json.loads(text).items()}
    assert memory.unit_sync("k").extensions == expected


def test_a_single_target_locale_may_be_named_alone(memory):
    memory.setup_sync()
    memory.load_sync(document([("k1", "Hello", "Hallo")]), progress=False)
    alone = memory.to_multilingual_document_sync(source_locale="en", target_locales="de")
    listed = memory.to_multilingual_document_sync(source_locale="en", target_locales=["de"])
    assert alone.data == listed.data and list(alone.data) == ["k1"]
    with pytest.raises(TypeError):
        memory.to_multilingual_document_sync(source_locale="en", target_locales=[1])


def test_a_stream_of_no_rows_per_batch_is_refused_at_the_call(memory):
    with pytest.raises(ValueError, match="^batch_size must be at least 1$"):
        memory.stream(source_locale="en", target_locale="de", batch_size=0)
