"""Loading documents: merge rules, de-duplication, all-or-nothing, refusals, batching."""

import os
import signal
import subprocess
import sys
import textwrap

import pytest
from tm_documents import commented, document, meta, unit
from translate.storage import tmx as toolkit_tmx

from pavix.data.structure import StreamingStructure
from pavix.db import operations
from pavix.db.load import loading
from pavix.db.tables.schema import partition_name_for_locale
from pavix.importers import import_po, import_tmx, import_xliff

META = "SELECT key, value FROM _pavix_meta"
TABLES = ("translation_units", "unit_tags", "segment_parts", "unit_comments", "_pavix_meta")


def checksum(sql):
    """One digest per table over every row, so any change anywhere shows."""
    return {
        table: sql(
            f"SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY t::text), '')) FROM {table} t"
        )
        for table in TABLES
    }


def stored(sql, columns="unit_key, source_text, target_text"):
    return sql(
        f"SELECT {columns} FROM translation_units"
        ' ORDER BY unit_key, target_text NULLS FIRST, source_text COLLATE "C"'
    )


def corpus_documents(corpus):
    for path in sorted((corpus / "po").glob("*.po")):
        yield path.name, import_po(str(path))
    yield "tmx", import_tmx(str(corpus / "tmx" / "glib20.pl.tmx"))
    yield "xliff", import_xliff(str(corpus / "xliff" / "glib20.pl.xlf"))


def test_corpus_loads_and_reloads_by_the_merge_rules(memory, sql, corpus):
    memory.setup_sync()
    documents = list(corpus_documents(corpus))
    for _, doc in documents:
        stats = memory.load_sync(doc, progress=False, batch_size=700)
        assert stats.units_read >= len(doc.data)
    rows_before = sql("SELECT count(*) FROM translation_units")[0][0]
    usage_before = dict(sql("SELECT id::text, usage_count FROM translation_units"))
    created_before = dict(sql("SELECT id::text, created_at FROM translation_units"))
    partitions = sql("SELECT count(*) FROM _pavix_meta WHERE key LIKE 'partition:%'")[0][0]
    assert partitions == len({doc.source_locale for _, doc in documents})

    # The same documents again: no new row; every row merged once per load of its unit.
    name, doc = documents[-1]
    memory.load_sync(doc, progress=False)
    assert sql("SELECT count(*) FROM translation_units")[0][0] == rows_before
    changed = dict(sql("SELECT id::text, usage_count FROM translation_units"))
    bumped = [key for key in changed if changed[key] != usage_before[key]]
    assert bumped and all(changed[key] == usage_before[key] + 1 for key in bumped)
    assert dict(sql("SELECT id::text, created_at FROM translation_units")) == created_before

    # A changed copy of the XLIFF: a new translation, new extensions, no tags, new comments.
    keys = [key for key, data in doc.data.items() if data.tags and data.target]
    retranslated, extended, untagged = keys[0], keys[1], keys[2]
    old_target = doc.data[retranslated].target
    doc.data[retranslated].target = "zmienione tłumaczenie"
    (stored_before,) = sql(
        "SELECT extensions FROM translation_units WHERE unit_key = %s", (extended,)
    )[0]
    keys_before = set(stored_before)
    doc.data[extended].extensions = {"reviewer": "ewa"}
    doc.data[untagged].tags = None
    doc.data[untagged].comments = [commented("sprawdzić")]
    memory.load_sync(doc, progress=False)
    rows = sql(
        "SELECT target_text FROM translation_units WHERE unit_key = %s AND source_locale = %s",
        (retranslated, doc.source_locale),
    )
    assert sorted(text for (text,) in rows) == sorted(["zmienione tłumaczenie", old_target])
    (extensions,) = sql(
        "SELECT extensions FROM translation_units WHERE unit_key = %s", (extended,)
    )[0]
    assert extensions["reviewer"] == "ewa"
    # The stored keys the new load lacks stay.
    assert set(extensions) > {"reviewer"} and extensions.keys() >= keys_before
    # Without its placeholder codes the unit is another one: a row of its own, which holds no
    # tag and the new comments, while the stored unit keeps its codes.
    rows = sql(
        "SELECT count(t.tag_id), array_agg(DISTINCT c.context) FILTER (WHERE c.context IS NOT NULL)"
        " FROM translation_units u LEFT JOIN unit_tags t ON t.unit_id = u.id"
        " LEFT JOIN unit_comments c ON c.unit_id = u.id"
        " WHERE u.unit_key = %s GROUP BY u.id ORDER BY 1",
        (untagged,),
    )
    assert len(rows) == 2 and rows[0] == (0, ["sprawdzić"]) and rows[1][0] > 0


FIRST = [("k1", "Hello", "Hallo")]


@pytest.mark.parametrize(
    ("second", "expected"),
    [
        # the same translated unit: one row, merged
        ([("k1", "Hello", "Hallo")], [("k1", "Hello", "Hallo", 1)]),
        # source differing only in letter case: another unit, a row of its own
        ([("k1", "HELLO", "Hallo")], [("k1", "HELLO", "Hallo", 0), ("k1", "Hello", "Hallo", 0)]),
        # the merged row takes the loaded key
        ([("k9", "Hello", "Hallo")], [("k9", "Hello", "Hallo", 1)]),
        # target differing in letter case: a new row
        ([("k1", "Hello", "hallo")], [("k1", "Hello", "Hallo", 0), ("k1", "Hello", "hallo", 0)]),
        # a changed translation: a new row beside the old one
        ([("k1", "Hello", "Servus")], [("k1", "Hello", "Hallo", 0), ("k1", "Hello", "Servus", 0)]),
        # an untranslated unit: a row of its own beside the translated one
        ([("k1", "Hello")], [("k1", "Hello", None, 0), ("k1", "Hello", "Hallo", 0)]),
    ],
)
def test_second_load_merges_by_the_stored_identity(memory, sql, second, expected):
    memory.setup_sync(False)
    memory.load_sync(document(FIRST), progress=False)
    memory.load_sync(document(second), progress=False)
    assert stored(sql, "unit_key, source_text, target_text, usage_count") == expected


def test_untranslated_units_merge_by_key_and_identity(memory, sql):
    memory.setup_sync(False)
    memory.load_sync(document([("k1", "Hello"), ("k2", "Bye")]), progress=False)
    memory.load_sync(document([("k1", "HELLO"), ("k3", "Bye")]), progress=False, project="web")
    # k1 in capitals is another unit; k3 has another key: each a row of its own.
    assert stored(sql, "unit_key, source_text, usage_count, project") == [
        ("k1", "HELLO", 0, "web"),
        ("k1", "Hello", 0, ""),
        ("k2", "Bye", 0, ""),
        ("k3", "Bye", 0, "web"),
    ]


@pytest.mark.parametrize("batch_size", [1, 5000])
def test_untranslated_units_with_other_keys_are_all_stored_in_any_batching(memory, sql, batch_size):
    memory.setup_sync()
    stats = memory.load_sync(
        document([("a", "Same"), ("b", "Same"), ("a", "Same")]), progress=False
    )
    memory.load_sync(
        document([("c", "Same"), ("d", "Same")]), progress=False, batch_size=batch_size
    )
    assert [key for (key,) in sql("SELECT unit_key FROM translation_units ORDER BY 1")] == [
        "a",
        "b",
        "c",
        "d",
    ]
    assert stats.units_read == 2


@pytest.mark.parametrize(
    "units",
    [
        # contexts that read the same once joined with "|"
        [
            ("k1", "x", "y", "a|b", "c"),
            ("k2", "x", "y", "a", "b|c"),
        ],
        # "İ" lower-cases differently in the interpreter and in the server
        [("k1", "İstanbul", "y", "", ""), ("k2", "istanbul", "y", "", "")],
    ],
)
def test_repeats_only_the_server_sees_do_not_fail_the_load(memory, sql, units):
    from pavix.data.structure import AdjacentContext

    def context(source):
        return (
            AdjacentContext(unit_id=None, source=source, target=None, extensions={})
            if source
            else None
        )

    memory.setup_sync()
    doc = document(
        [
            (key, unit(source, target, previous_context=context(prev), next_context=context(nxt)))
            for key, source, target, prev, nxt in units
        ]
    )
    stats = memory.load_sync(doc, progress=False)
    assert stats.units_read == 2
    assert sql("SELECT count(*) FROM translation_units") == [(stats.units_written,)]


@pytest.mark.parametrize(
    ("data", "column"),
    [
        (unit("a\x00b", "x"), "source_text"),
        (unit("a", "x\x00"), "target_text"),
        (unit("a", "x", extensions={"note": "nul\x00"}), "extensions"),
        (unit("a", "x", comments=[commented("c\x00")]), "context"),
    ],
)
def test_text_the_server_cannot_store_is_refused_naming_the_unit(memory, sql, data, column):
    memory.setup_sync()
    memory.load_sync(document(FIRST), progress=False)
    before = checksum(sql)
    doc = document([("fine", "ok", "ok"), ("bad key", data)])
    with pytest.raises(ValueError) as caught:
        memory.load_sync(doc, progress=False)
    assert str(caught.value) == (
        f"translation-memory unit 'bad key' holds U+0000 in {column}; PostgreSQL cannot store it"
    )
    assert checksum(sql) == before


@pytest.mark.parametrize("number", [float("nan"), float("inf"), -float("inf")])
def test_numbers_json_cannot_hold_are_refused_naming_the_unit(number):
    (row,) = loading.iter_serialized_units(document([("k'1", "a", "b")]))
    row.unit.extensions = {"score": [1, {"x": number}]}
    assert loading._serialized_unit_bytes(row) > 0  # measuring alone does not judge
    with pytest.raises(ValueError, match='unit "k\'1" holds a number that is not finite'):
        list(loading._iter_load_batches([row], batch_size=10, max_batch_bytes=10**6))


def test_failure_in_the_third_batch_leaves_the_memory_as_it_was(memory, sql, monkeypatch):
    memory.setup_sync()
    memory.load_sync(document(FIRST), progress=False)
    before, meta_before = checksum(sql), set(sql(META))
    flushes = []
    original = loading.MemoryLoad.flush_batch

    async def failing_third(self, conn, batch, *road):
        flushes.append(len(batch))
        if len(flushes) == 3:
            raise RuntimeError("injected")
        return await original(self, conn, batch, *road)

    monkeypatch.setattr(loading.MemoryLoad, "flush_batch", failing_third)
    doc = document([(f"k{i}", f"source {i}", f"target {i}") for i in range(50)], "fr", "de")
    with pytest.raises(RuntimeError, match="injected"):
        memory.load_sync(doc, progress=False, batch_size=10)
    assert flushes == [10, 10, 10]
    after = checksum(sql)
    # The new locale's partition is committed before the rows go in (its creation locks the
    # table for an instant only); it stays, empty, and everything else is as it was.
    assert {t: v for t, v in after.items() if t != "_pavix_meta"} == {
        t: v for t, v in before.items() if t != "_pavix_meta"
    }
    assert set(sql(META)) - meta_before == {("partition:fr", partition_name_for_locale("fr"))}
    assert meta_before <= set(sql(META))
    assert sql("SELECT count(*) FROM translation_units WHERE source_locale = 'fr'") == [(0,)]


def test_a_killed_client_leaves_no_partial_document(memory, fresh_dsn, sql, tmp_path):
    memory.setup_sync()
    script = tmp_path / "load.py"
    script.write_text(
        textwrap.dedent(
            f"""
            import sys
            from pavix.data.structure import BaseStructure, Data
            from pavix.db.load import loading
            from pavix.db.connection import connect_sync

            original = loading.MemoryLoad.flush_batch
            count = 0

            async def announcing(self, conn, batch, *road):
                global count
                written = await original(self, conn, batch, *road)
                count += 1
                if count == 3:
                    print("flushed", flush=True)
                    sys.stdin.readline()  # wait here to be killed
                return written

            loading.MemoryLoad.flush_batch = announcing
            data = {{f"k{{i}}": Data(source=f"s{{i}}", target="t") for i in range(1000)}}
            doc = BaseStructure(source_locale="kill-test", target_locale="de", data=data)
            connect_sync({fresh_dsn!r}).load_sync(doc, batch_size=100, progress=False)
            """
        )
    )
    child = subprocess.Popen(
        [sys.executable, str(script)],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
    )
    try:
        # The package logger writes to standard output as well.
        lines = iter(child.stdout.readline, "")
        assert any(line.strip() == "flushed" for line in lines)
    finally:
        os.kill(child.pid, signal.SIGKILL)
        child.wait()
        child.stdin.close()
        child.stdout.close()
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]
    # Only the locale's empty partition, committed before the load's own transaction.
    assert sql("SELECT count(*) FROM _pavix_meta WHERE key = 'partition:kill-test'") == [(1,)]


def test_ctrl_c_during_a_blocking_load_rolls_it_back(memory, fresh_dsn, sql, tmp_path):
    memory.setup_sync()
    script = tmp_path / "load.py"
    script.write_text(
        textwrap.dedent(
            f"""
            import asyncio, signal, time
            import psycopg
            # A suite started from a background job hands its children SIGINT ignored.
            signal.signal(signal.SIGINT, signal.default_int_handler)
            from pavix.data.structure import BaseStructure, Data
            from pavix.db.load import loading
            from pavix.db.connection import connect_sync

            original = loading.MemoryLoad.flush_batch
            count = 0

            async def slow(self, conn, batch, *road):
                global count
                written = await original(self, conn, batch, *road)
                count += 1
                if count == 3:
                    print("flushed", flush=True)
                await asyncio.sleep(0.2)  # the rest of the load takes about two seconds
                return written

            loading.MemoryLoad.flush_batch = slow
            data = {{f"k{{i}}": Data(source=f"s{{i}}", target="t") for i in range(1000)}}
            doc = BaseStructure(source_locale="en", target_locale="de", data=data)
            memory = connect_sync({fresh_dsn!r}, min_size=1)
            try:
                memory.load_sync(doc, batch_size=50, progress=False)
                print("finished", flush=True)
            except KeyboardInterrupt:
                print("interrupted", flush=True)
            time.sleep(5)  # the process lives on, as an interactive session would
            with psycopg.connect({fresh_dsn!r}) as conn:
                rows = conn.execute("SELECT count(*) FROM translation_units").fetchone()[0]
            print("rows", rows, flush=True)
            memory.close_sync()
            """
        )
    )
    child = subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE, text=True)
    try:
        lines = iter(child.stdout.readline, "")
        assert any(line.strip() == "flushed" for line in lines)
        os.kill(child.pid, signal.SIGINT)
        said = [line.strip() for line in lines]
    finally:
        try:
            child.wait(timeout=60)
        finally:  # always reaped, also when the child hangs
            child.kill()
            child.wait()
            child.stdout.close()
    assert "interrupted" in said and "rows 0" in said
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]


@pytest.mark.parametrize(
    ("arguments", "message"),
    [
        (dict(batch_size=0, max_batch_bytes=0), "batch_size must be at least 1"),
        (dict(batch_size=1, max_batch_bytes=0), "max_batch_bytes must be at least 1"),
    ],
)
def test_load_bounds_are_checked_before_anything_runs(log_lines, arguments, message):
    memory = operations.TranslationMemory(None, True)  # no pools: borrowing would fail
    with pytest.raises(ValueError, match=message):
        memory.load_sync(document(FIRST), **arguments)
    assert log_lines == []


@pytest.mark.parametrize(
    "arguments",
    [dict(document={}), dict(batch_size="5"), dict(project=None), dict(progress=1)],
)
def test_load_argument_kinds_are_checked_at_the_call(arguments):
    arguments = {"document": document(FIRST), **arguments}
    with pytest.raises(TypeError):
        operations.TranslationMemory(None, True).load(**arguments)


def test_empty_document_commits_its_partition_and_counts_nothing(memory, sql, log_lines):
    memory.setup_sync()
    stats = memory.load_sync(document([], "it", None), progress=False)
    assert (stats.units_read, stats.units_written) == (0, 0)
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'partition:it'") != []
    assert log_lines[-1][1].startswith("Loaded 0 units (0 written) in ")


def test_batches_are_flushed_by_row_count(memory, sql, log_lines):
    memory.setup_sync()
    doc = document([(f"k{i}", f"s{i}", "t") for i in range(12000)], "sv", "de")
    doc.target_locale = None
    doc.target_locales = ("de", "fr")
    stats = memory.load_sync(doc, progress=False)
    flushes = [text for level, text in log_lines if text.startswith("Flushing")]
    assert flushes == ["Flushing batch of 5000 units"] * 2 + ["Flushing batch of 2000 units"]
    assert stats.units_read == stats.units_written == 12000
    assert ("INFO", "Loading data (source_locale=sv, target_locale=de,fr)") in log_lines


def test_streaming_document_is_closed_after_its_rows_are_read(memory):
    memory.setup_sync()
    closed = []

    def items():
        try:
            for i in range(3):
                yield f"k{i}", unit(f"s{i}", "t")
        finally:
            closed.append(True)

    doc = StreamingStructure(source_locale="en", target_locale="de", items=items())
    stats = memory.load_sync(doc, progress=False)
    assert stats.units_read == 3 and closed == [True]


def test_unit_too_large_for_the_budget_rolls_the_load_back(memory, sql):
    memory.setup_sync()
    doc = document(
        [(f"k{i}", "s" * 100 + str(i), "t") for i in range(30)] + [("huge", "x" * 5000, "t")]
    )
    message = (
        r"^translation-memory unit 'huge' requires \d+ serialized bytes;"
        r" max_batch_bytes is 2000$"
    )
    with pytest.raises(ValueError, match=message):
        memory.load_sync(doc, progress=False, batch_size=5, max_batch_bytes=2000)
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]


def test_multi_target_units_give_one_row_per_target(memory, sql):
    from pavix.data.structure import TargetData, TranslationStatus

    def target(text):
        return TargetData(
            text=text,
            status=TranslationStatus.UNKNOWN,
            tags=None,
            plural=None,
            meta=meta(),
            comments=[],
            extensions={},
        )

    multi = unit("Hello", "ignored", targets={"de": target("Hallo"), "fr": target("Bonjour")})
    memory.setup_sync()
    stats = memory.load_sync(document([("k", multi)], "en", None), progress=False)
    assert stats.units_read == 2
    assert sql("SELECT target_locale, target_text FROM translation_units ORDER BY 1") == [
        ("de", "Hallo"),
        ("fr", "Bonjour"),
    ]


def test_a_unit_whose_targets_grow_during_the_load_fails_it_and_stores_nothing(
    memory, sql, monkeypatch
):
    from pavix.data.structure import TargetData, TranslationStatus

    def target(text):
        return TargetData(
            text=text,
            status=TranslationStatus.UNKNOWN,
            tags=None,
            plural=None,
            meta=meta(),
            comments=[],
            extensions={},
        )

    memory.setup_sync()
    memory.load_sync(document(FIRST), progress=False)
    before = checksum(sql)
    grown = unit("Hello", targets={"de": target("Hallo"), "fr": target("Bonjour")})
    original = loading.MemoryLoad.flush_batch

    async def growing_after_the_first_flush(self, conn, batch, *road):
        written = await original(self, conn, batch, *road)
        grown.targets["pl"] = target("Cześć")  # another task of the loop, while the load waits
        return written

    monkeypatch.setattr(loading.MemoryLoad, "flush_batch", growing_after_the_first_flush)
    doc = document([("before", "a", "b"), ("grown", grown), ("after", "c", "d")], "en", None)
    with pytest.raises(RuntimeError, match="translation-memory unit 'grown' changed"):
        memory.load_sync(doc, progress=False, batch_size=1)
    assert checksum(sql) == before


@pytest.mark.parametrize("progress", [True, False])
def test_progress_bar_and_forwarded_labels(memory, sql, capsys, progress):
    memory.setup_sync()
    doc = document([("k1", "a", "b"), ("k2", "c", None)])
    memory.load_sync(doc, progress=progress, project="site", domain="legal")
    shown = capsys.readouterr().err
    assert ("Loading TM" in shown) is progress
    assert sql("SELECT DISTINCT project, domain FROM translation_units") == [("site", "legal")]


TMX_USAGE = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence"
 o-tmf="t" adminlang="en" srclang="en" datatype="plaintext"/>
<body><tu tuid="often" usagecount="3000000000"><tuv xml:lang="en"><seg>Save</seg></tuv>
<tuv xml:lang="de"><seg>Speichern</seg></tuv></tu></body></tmx>
"""


def test_a_usage_count_beyond_32_bits_is_stored(memory, sql, tmp_path):
    memory.setup_sync()
    path = tmp_path / "often.tmx"
    path.write_text(TMX_USAGE, encoding="utf-8")
    memory.load_sync(import_tmx(str(path)), progress=False)
    assert sql("SELECT unit_key, usage_count FROM translation_units") == [("often", 3000000000)]


def with_tag_field(name, value):
    """A PO unit with one projected placeholder whose source tag has the field set to value."""
    import dataclasses
    import tempfile

    from pavix.data.structure import Tags

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "de.po")
        with open(path, "w", encoding="utf-8") as out:
            out.write('#, c-format\nmsgid "%s byte"\nmsgstr "%s Byte"\n')
        data = next(iter(import_po(path).data.values()))
    tie = next(iter(data.tags.source_tag_map.values()))
    data.tags = Tags(
        source_tag_map={tie.id: dataclasses.replace(tie, **{name: value})},
        target_tag_map=data.tags.target_tag_map,
        source_parts=data.tags.source_parts,
        target_parts=data.tags.target_parts,
    )
    return data


@pytest.mark.parametrize(
    "make",
    [
        lambda: unit("a", "x", meta=meta(usage_count=2**63)),
        lambda: unit("a", "x", meta=meta(usage_count=-(2**63) - 1)),
        lambda: with_tag_field("position", 2**63),
        lambda: with_tag_field("order", 2**64),
    ],
    ids=["usage", "negative usage", "tag position", "tag order"],
)
def test_integers_beyond_their_column_are_refused_naming_the_unit(memory, sql, make):
    memory.setup_sync()
    memory.load_sync(document(FIRST), progress=False)
    before = checksum(sql)
    doc = document([("fine", "ok", "ok"), ("bad key", make())])
    with pytest.raises(ValueError) as caught:
        memory.load_sync(doc, progress=False)
    assert str(caught.value) == (
        "translation-memory unit 'bad key' holds an integer out of range;"
        " PostgreSQL cannot store it"
    )
    assert checksum(sql) == before


def test_targets_of_100_kb_load_and_read_back(memory):
    memory.setup_sync()
    prose = "翻訳メモリの長い訳文。" * 3000  # about 100 KB of UTF-8
    doc = document(
        [("a", "Long", prose + "一"), ("b", "Long", prose + "二"), ("c", "Short", prose)]
    )
    memory.load_sync(doc, progress=False)
    memory.load_sync(doc, progress=False)  # and merged again by the target's hash
    back = memory.to_document_sync(source_locale="en", target_locale="de")
    assert {key: data.target for key, data in back.data.items()} == {
        key: data.target for key, data in doc.data.items()
    }
    assert all(data.meta.usage_count == 1 for data in back.data.values())


INDEXES = "SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'translation_units'"
VALID = (
    "SELECT bool_and(indisvalid AND indisready) FROM pg_index"
    " WHERE indrelid = 'translation_units'::regclass"
)
BULK_LINE = ("DEBUG", "Bulk load: the indexes it does not read are built after it")


ANALYSED = """SELECT relname, analyze_count FROM pg_stat_user_tables
    WHERE relname IN (%s, 'unit_tags', 'segment_parts', 'unit_comments')"""


@pytest.mark.parametrize(
    ("stored", "loaded", "rebuilt", "analysed", "partitioned"),
    [
        (0, 30, True, True, True),  # an empty memory, at the threshold
        (0, 29, False, True, True),  # below it; more rows than the memory held
        (30, 30, False, True, True),  # the memory holds rows: its indexes stay
        (31, 30, False, True, True),  # at the threshold: analysed however much is stored
        (40, 29, False, False, True),  # below it and fewer than stored: left to the server
        (20, 29, False, True, True),  # below it, more than stored
        (0, 30, True, True, False),
        (30, 30, False, True, False),
        (40, 29, False, False, False),
    ],
)
def test_a_bulk_load_keeps_the_indexes_of_a_memory_in_use_and_analyses_what_it_wrote(
    memory, sql, monkeypatch, log_lines, stored, loaded, rebuilt, analysed, partitioned
):
    from pavix.db.load import bulk_indexes

    monkeypatch.setattr(bulk_indexes, "BULK_LOAD_ROWS", 30)
    memory.setup_sync(partitioned)
    indexes = sql(INDEXES)
    memory.load_sync(document([(f"s{i}", f"stored {i}", "t") for i in range(stored)]))
    sql("ANALYZE translation_units")
    table = partition_name_for_locale("en") if partitioned else "translation_units"
    counts = dict(sql(ANALYSED, (table,)))
    units = [(f"k{i}", f"loaded sentence number {i}", f"Satz {i}") for i in range(loaded)]
    original = loading.MemoryLoad.flush_batch
    lock_timeouts = set()

    async def flush_noting_the_lock_timeout(self, conn, batch, *road):
        async with conn.cursor() as cur:
            await cur.execute("SHOW lock_timeout")
            lock_timeouts.add((await cur.fetchone())[0])
        return await original(self, conn, batch, *road)

    monkeypatch.setattr(loading.MemoryLoad, "flush_batch", flush_noting_the_lock_timeout)
    log_lines.clear()
    memory.load_sync(document(units), progress=False, batch_size=7)
    assert (BULK_LINE in log_lines) == rebuilt
    assert lock_timeouts == {"0"}  # the drop's short wait ends with it
    assert sorted(sql(INDEXES)) == sorted(indexes)
    assert sql(VALID) == [(True,)]
    # The server's own count of manual ANALYZE runs, per table the load wrote.
    assert dict(sql(ANALYSED, (table,))) == {
        name: count + analysed for name, count in counts.items()
    }
    if analysed:
        (tuples,) = sql("SELECT reltuples FROM pg_class WHERE relname = %s", (table,))
        assert tuples == (stored + loaded,)
    found = memory.match_sync(
        source="loaded sentence number 1x", source_locale="en", target_locale="de"
    )
    assert found and found[0].translation == "Satz 1"


def test_a_failed_bulk_load_gets_its_indexes_back(memory, sql, monkeypatch):
    from pavix.db.load import bulk_indexes

    monkeypatch.setattr(bulk_indexes, "BULK_LOAD_ROWS", 10)
    memory.setup_sync()
    memory.load_sync(document(FIRST), progress=False)
    before, indexes = checksum(sql), sql(INDEXES)
    original = loading.MemoryLoad.flush_batch
    flushes = []

    async def failing_third(self, conn, batch, *road):
        flushes.append(len(batch))
        if len(flushes) == 3:
            raise RuntimeError("injected")
        return await original(self, conn, batch, *road)

    monkeypatch.setattr(loading.MemoryLoad, "flush_batch", failing_third)
    doc = document([(f"k{i}", f"source {i}", f"target {i}") for i in range(50)])
    with pytest.raises(RuntimeError, match="injected"):
        memory.load_sync(doc, progress=False, batch_size=10)
    assert checksum(sql) == before
    assert sorted(sql(INDEXES)) == sorted(indexes)


def test_a_bulk_load_on_a_table_in_use_keeps_its_indexes_instead_of_waiting(
    memory, fresh_dsn, sql, monkeypatch, log_lines
):
    import psycopg

    from pavix.db.load import bulk_indexes

    monkeypatch.setattr(bulk_indexes, "BULK_LOAD_ROWS", 10)
    monkeypatch.setattr(bulk_indexes, "LOCK_WAIT", "200ms")
    memory.setup_sync()
    memory.load_sync(document([]), progress=False)  # the locale's partition is made, empty
    indexes = sql(INDEXES)
    with psycopg.connect(fresh_dsn) as reader:  # a reader's open transaction on the table
        reader.execute("SELECT count(*) FROM translation_units").fetchone()
        log_lines.clear()
        units = [(f"k{i}", f"s {i}", f"t {i}") for i in range(30)]
        stats = memory.load_sync(document(units), progress=False)
        reader.rollback()
    assert BULK_LINE not in log_lines
    assert stats.units_written == 30
    assert sql("SELECT count(*) FROM translation_units") == [(30,)]
    assert sorted(sql(INDEXES)) == sorted(indexes)


def test_a_tmx_file_of_one_language_is_stored_once_per_unit_and_answers(memory, sql, corpus):
    # Each unit's translation is its target and its "pl" entry alike: stored as the entries
    # alone store it, and the memory answers a unit's own source with its translation, as
    # translate-toolkit reads it.
    path = corpus / "tmx" / "glib20.pl.tmx"
    with path.open("rb") as handle:
        store = toolkit_tmx.tmxfile(handle, "en", "pl")
    pairs = [(unit.source, unit.target) for unit in store.units]
    memory.setup_sync()
    entries_only = import_tmx(str(path), runtime_placeholders=False, inline_placeholders=False)
    for each in entries_only.data.values():
        each.target = None
    memory.load_sync(entries_only, progress=False)
    before = stored(sql)
    document = import_tmx(str(path), runtime_placeholders=False, inline_placeholders=False)
    assert document.target_locale == "pl"
    assert all(each.target == each.targets["pl"].text for each in document.data.values())
    memory.load_sync(document, progress=False)
    assert stored(sql) == before
    assert sql("SELECT DISTINCT target_locale FROM translation_units") == [("pl",)]
    for source, target in pairs[:: len(pairs) // 25]:
        found = memory.match_sync(source=source, source_locale="en", target_locale="pl")
        assert (found[0].kind, found[0].translation) == ("exact", target)
