"""A memory whose schema a client altered after setup: every call that meets the alteration
raises a pavix error saying what is wrong and what to do, never the driver's; setup makes
whatever is missing (a table, an extension, an index, a child table's reference) and names
what it cannot make again (a renamed or dropped column, a stored version no pavix writes),
without ever saying to run setup. Each case is judged by the messages and by the server's
catalog and rows after setup."""

import pytest
from tm_documents import commented, document, unit

from pavix.db.tables import schema

POOL = "pool 'pavix-writer'"
QUERY = {"source": "Open the fil", "source_locale": "en", "target_locale": "de"}
SEED = document(
    [
        ("k1", unit("Open the <b>file</b>", "Datei <b>öffnen</b>", comments=[commented("menu")])),
        ("k2", "Close the file", "Datei schließen"),
    ]
)
CALLS = {
    "match": lambda memory: memory.match_sync(**QUERY),
    "unit": lambda memory: memory.unit_sync("k1", source_locale="en"),
    "to_document": lambda memory: memory.to_document_sync(source_locale="en", target_locale="de"),
    "load": lambda memory: memory.load_sync(document([("k3", "Save", "Sichern")]), progress=False),
}

NOT_SET_UP = (
    f"The database of {POOL} holds no translation memory: setup was never run there, or its "
    "tables were dropped. The handle's setup() (or setup_sync()) makes one"
)


def column_missing(words):
    return (
        f"The translation memory in the database of {POOL} lacks a column this pavix reads or "
        f"writes ({words}): it was renamed or dropped. Rename it back, or restore the table "
        "from a backup; the handle's setup() names every column missing"
    )


def columns_missing(missing, unknown):
    return (
        f"The translation memory in the database of {POOL} lacks columns this pavix reads and "
        f"writes: {missing} (columns of those tables it does not know: {unknown}). What a "
        "renamed or dropped column held cannot be made again: rename each back, or restore the "
        "tables from a backup"
    )


TRGM_MISSING = (
    f"The database of {POOL} lacks the extension pg_trgm that the translation memory needs "
    "(function show_trgm(text) does not exist): the handle's setup() (or setup_sync()) creates it"
)
UNREADABLE = (
    f"The database of {POOL} holds a translation memory whose stored schema version, 'two', "
    "is no version a pavix writes: set the schema_version row of _pavix_meta to the version of "
    "the memory's tables (the handle's setup() names it)"
)
RECORD_VERSION = "UPDATE _pavix_meta SET value = '6' WHERE key = 'schema_version'"
UNREADABLE_AT_SETUP = (
    f"The stored schema version of the translation memory in the database of {POOL}, 'two', "
    f"is no version a pavix writes; its tables are those of version 6. Record that version: "
    f"{RECORD_VERSION}"
)

# An alteration, what each call that meets it raises, what setup raises (None: it repairs),
# what the message of setup's error says to do (run before setup runs again), and whether the
# alteration took stored rows with it (a dropped table: loading the document again restores
# them).
CASES = {
    "a column renamed": (
        "ALTER TABLE translation_units RENAME COLUMN unit_key TO key_of_unit",
        {
            "match": column_missing("column unit.unit_key does not exist"),
            "unit": column_missing('column "unit_key" does not exist'),
            "to_document": column_missing('column "unit_key" does not exist'),
            "load": column_missing(
                'column "unit_key" of relation "translation_units" does not exist'
            ),
        },
        columns_missing("translation_units.unit_key", "translation_units.key_of_unit"),
        "ALTER TABLE translation_units RENAME COLUMN key_of_unit TO unit_key",
        False,
    ),
    "the meta table's column renamed": (
        "ALTER TABLE _pavix_meta RENAME COLUMN value TO setting",
        dict.fromkeys(CALLS, column_missing('column "value" does not exist')),
        columns_missing("_pavix_meta.value", "_pavix_meta.setting"),
        "ALTER TABLE _pavix_meta RENAME COLUMN setting TO value",
        False,
    ),
    "columns dropped": (
        "ALTER TABLE translation_units DROP COLUMN status;"
        " ALTER TABLE unit_tags DROP COLUMN pair_id",
        {
            "match": column_missing("column unit.status does not exist"),
            "unit": column_missing('column "status" does not exist'),
        },
        columns_missing("translation_units.status, unit_tags.pair_id", "none"),
        None,
        False,
    ),
    "pg_trgm dropped": (
        "DROP EXTENSION pg_trgm CASCADE",
        {"match": TRGM_MISSING},
        None,
        None,
        False,
    ),
    "the unit table dropped": (
        "DROP TABLE translation_units CASCADE",
        dict.fromkeys(CALLS, NOT_SET_UP),
        None,
        None,
        True,
    ),
    "a child table dropped": (
        "DROP TABLE unit_comments",
        {"unit": NOT_SET_UP, "to_document": NOT_SET_UP},
        None,
        None,
        True,
    ),
    "indexes dropped": (
        "DROP INDEX idx_tu_source_hash, idx_tu_source_trgm, idx_unit_tags_unit, idx_tu_ice",
        {},
        None,
        None,
        False,
    ),
    "a stored version no pavix writes": (
        "UPDATE _pavix_meta SET value = 'two' WHERE key = 'schema_version'",
        dict.fromkeys(CALLS, UNREADABLE),
        UNREADABLE_AT_SETUP,
        RECORD_VERSION,
        False,
    ),
    "a stored version older than the tables": (
        "UPDATE _pavix_meta SET value = '2' WHERE key = 'schema_version'",
        {},
        None,
        None,
        False,
    ),
}

# The memory's own tables (not the partitions of its locales).
_TABLES = ["_pavix_meta", "translation_units", "tu_default", "unit_tags", "segment_parts"]
_TABLES.append("unit_comments")
CATALOG = {
    "extensions": "SELECT extname::text FROM pg_extension ORDER BY 1",
    "columns": """
        SELECT attrelid::regclass::text, attname::text, format_type(atttypid, atttypmod),
            attnotnull
        FROM pg_attribute
        WHERE attrelid = ANY(SELECT to_regclass(name) FROM unnest(%(tables)s::text[]) AS name)
            AND attnum > 0 AND NOT attisdropped
        ORDER BY 1, 2""",
    "indexes": """
        SELECT tablename::text, indexname::text, indexdef FROM pg_indexes
        WHERE schemaname = current_schema() AND tablename = ANY(%(tables)s) ORDER BY 1, 2""",
    "constraints": """
        SELECT conrelid::regclass::text, conname::text, pg_get_constraintdef(oid)
        FROM pg_constraint
        WHERE conrelid = ANY(SELECT to_regclass(name) FROM unnest(%(tables)s::text[]) AS name)
            AND (confrelid = 0 OR confrelid = to_regclass('translation_units'))
        ORDER BY 1, 2""",
    "storage": """
        SELECT relname::text, reloptions FROM pg_class
        WHERE oid = ANY(SELECT to_regclass(name) FROM unnest(%(tables)s::text[]) AS name)
        ORDER BY 1""",
}


def catalog(sql):
    """The memory's schema as the server's catalog has it."""
    return {part: sql(query, {"tables": _TABLES}) for part, query in CATALOG.items()}


def stored(memory):
    document = memory.to_document_sync(source_locale="en", target_locale="de")
    return {
        key: (data.source, data.target, len(data.comments)) for key, data in document.data.items()
    }


@pytest.mark.parametrize("case", CASES.values(), ids=CASES)
def test_an_altered_schema_is_said_and_setup_makes_what_is_missing(memory, sql, case):
    alteration, refused, refused_at_setup, remedy, loses_rows = case
    memory.setup_sync()
    memory.load_sync(SEED, progress=False)
    before, rows_before = catalog(sql), stored(memory)
    matched_before = [(r.unit_id, r.kind) for r in memory.match_sync(**QUERY)]
    sql(alteration)
    altered = catalog(sql)
    for name, call in CALLS.items():
        if name not in refused:
            continue
        with pytest.raises(RuntimeError) as caught:
            call(memory)
        assert str(caught.value) == refused[name], name
    if refused_at_setup is not None:
        with pytest.raises(RuntimeError) as caught:
            memory.setup_sync()
        assert str(caught.value) == refused_at_setup
        assert catalog(sql) == altered  # a refused setup changed nothing
        if remedy is None:
            return
        sql(remedy)  # what the message says to do
    memory.setup_sync()
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
        (str(schema.CURRENT_VERSION),)
    ]
    if alteration.startswith("DROP TABLE translation_units"):
        # What the drop took is gone: the child rows of its units, the records of its locales.
        assert sql("SELECT count(*) FROM unit_comments") == [(0,)]
        assert sql("SELECT key FROM _pavix_meta WHERE key LIKE '%%:%%'") == []
    if loses_rows:
        memory.load_sync(SEED, progress=False)
    assert catalog(sql) == before
    assert stored(memory) == rows_before
    assert [(r.unit_id, r.kind) for r in memory.match_sync(**QUERY)] == matched_before


@pytest.mark.parametrize("partitioned", [True, False])
def test_the_columns_setup_names_are_those_it_makes(memory, sql, partitioned):
    memory.setup_sync(partitioned)
    for table, columns in schema.TABLE_COLUMNS.items():
        found = sql(
            "SELECT attname::text FROM pg_attribute"
            " WHERE attrelid = %s::regclass AND attnum > 0 AND NOT attisdropped",
            (table,),
        )
        assert sorted(name for (name,) in found) == sorted(columns), table
