"""The schema texts, offline provisioning, setup and migration, partitions."""

import asyncio
import os
import shutil
import subprocess

import psycopg
import pytest
from tm_documents import document

from pavix.database import schema as provisioning
from pavix.db.connection import connect
from pavix.db.load import loading
from pavix.db.operations import TranslationMemory
from pavix.db.tables import schema

# Version 1 as it was: the unit table without the three match columns and their indexes;
# everything else as in version 2. A missing "partitioned" row means partitioned.
VERSION_1 = """
CREATE TABLE _pavix_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE translation_units (
    id UUID DEFAULT gen_random_uuid(),
    unit_key TEXT NOT NULL,
    source_text TEXT NOT NULL,
    target_text TEXT,
    source_locale TEXT NOT NULL,
    target_locale TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'unknown',
    previous_source TEXT NOT NULL DEFAULT '',
    next_source TEXT NOT NULL DEFAULT '',
    source_hash TEXT NOT NULL GENERATED ALWAYS AS (md5(lower(source_text))) STORED,
    context_hash TEXT NOT NULL GENERATED ALWAYS AS (md5(lower(source_text) || '|'
        || lower(COALESCE(previous_source, '')) || '|' || lower(COALESCE(next_source, ''))))
        STORED,
    project TEXT NOT NULL DEFAULT '',
    domain TEXT NOT NULL DEFAULT '',
    usage_count INTEGER NOT NULL DEFAULT 0,
    created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    plural_variant TEXT NOT NULL DEFAULT '',
    plural_count INTEGER,
    plural_category TEXT NOT NULL DEFAULT '',
    extensions JSONB NOT NULL DEFAULT '{}',
    CONSTRAINT pk_translation_units PRIMARY KEY (id, source_locale),
    CONSTRAINT uq_translation_units_dedup
        UNIQUE (source_hash, target_text, source_locale, target_locale, context_hash)
) PARTITION BY LIST (source_locale);
CREATE TABLE tu_default PARTITION OF translation_units DEFAULT;
INSERT INTO _pavix_meta VALUES ('schema_version', '1'), ('created_at', 'long ago');
INSERT INTO translation_units (unit_key, source_text, target_text, source_locale)
VALUES ('k1', 'Delete %d FILES', 'Supprimer %d fichiers', 'en'),
       ('k2', 'Hello {name}', NULL, 'en');
"""


def meta(sql):
    return dict(sql("SELECT key, value FROM _pavix_meta"))


@pytest.mark.parametrize(
    ("locale", "readable"),
    [
        ("de-DE", "de_de"),
        ("DE_de", "de_de"),
        ("zh-Hant-TW", "zh_hant_tw"),
        ("__en__", "en"),
        ("---", "empty"),
        ("___", "empty"),
        ("", "empty"),
        ("x" * 30 + "-" + "y" * 30, "x" * 30 + "_" + "y" * 5),
        ("a" * 35 + "--b", "a" * 35 + "_"),
    ],
)
def test_partition_names(locale, readable):
    import hashlib

    name = schema.partition_name_for_locale(locale)
    digest = hashlib.md5(locale.encode()).hexdigest()[:8]
    assert name == f"tu_{readable}_{digest}"
    assert len(name) <= 48


def test_split_statements_edges():
    split = provisioning._split_statements
    assert split("") == () and split(" ; ;\n;") == ()
    assert split("SELECT 1; SELECT 2") == ("SELECT 1;", "SELECT 2;")


@pytest.mark.parametrize(
    ("partitioned", "extensions", "count"),
    [(True, True, 22), (True, False, 20), (False, True, 21), (False, False, 19)],
)
def test_provisioning_statements(partitioned, extensions, count):
    statements = provisioning.database_schema_statements(partitioned, extensions)
    assert len(statements) == count
    assert statements == provisioning.database_schema_statements(partitioned, extensions)
    for statement in statements:
        assert statement == statement.strip() and statement.endswith(";")
        assert not statement.endswith(";;")
    first = "CREATE EXTENSION IF NOT EXISTS pg_trgm;" if extensions else "CREATE TABLE IF NOT"
    assert statements[0].startswith(first)
    layout = "true" if partitioned else "false"
    assert f"('partitioned', '{layout}')" in statements[-1]
    assert "('schema_version', '6')" in statements[-1]


@pytest.mark.parametrize("value", [1, "true", None])
def test_provisioning_refuses_non_bool(value):
    with pytest.raises(TypeError):
        provisioning.database_schema_statements(value)


def client_environment():
    """The environment without a sanitizer runtime preloaded for the test run: the PostgreSQL
    client tools load p11-kit, whose exit handler deadlocks under that preload."""
    return {key: value for key, value in os.environ.items() if key != "LD_PRELOAD"}


def schema_dump(dsn):
    done = subprocess.run(
        [shutil.which("pg_dump"), "--schema-only", "--no-owner", "--dbname", dsn],
        capture_output=True,
        text=True,
        check=True,
        env=client_environment(),
    )
    lines = (line.rstrip() for line in done.stdout.splitlines())
    # \restrict and \unrestrict carry a random key per dump.
    skipped = ("--", "\\restrict", "\\unrestrict")
    return sorted(line for line in lines if line and not line.startswith(skipped))


@pytest.mark.parametrize("partitioned", [True, False])
def test_setup_makes_the_schema_the_provisioning_statements_make(
    new_database, partitioned, tmp_path
):
    by_setup, by_psql = new_database(), new_database()
    from pavix.db.connection import connect_sync

    memory = connect_sync(by_setup, min_size=1)
    memory.setup_sync(partitioned)
    memory.close_sync()
    script = tmp_path / "schema.sql"
    script.write_text("\n".join(provisioning.database_schema_statements(partitioned)))
    subprocess.run(
        [shutil.which("psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-f", str(script), by_psql],
        check=True,
        capture_output=True,
        env=client_environment(),
    )
    assert schema_dump(by_setup) == schema_dump(by_psql)


def test_setup_on_an_empty_database_logs_and_records_the_layout(memory, sql, log_lines):
    memory.setup_sync()
    assert [line for line in log_lines if "Connecting" not in line[1]] == [
        ("INFO", "Setting up database schema (partitioned=True)"),
        ("DEBUG", "Creating database extensions"),
        ("DEBUG", "Checking pavix schema metadata"),
        ("INFO", "Creating pavix database schema version 6"),
        ("INFO", "Database schema ready (version 6)"),
    ]
    stored = meta(sql)
    assert stored["schema_version"] == "6" and stored["partitioned"] == "true"
    assert memory._partitioned is True
    assert sql("SELECT relkind FROM pg_class WHERE relname = 'translation_units'") == [("p",)]


def test_setup_again_creates_nothing_and_other_layout_is_refused(memory, sql, log_lines):
    memory.setup_sync(False)
    created = meta(sql)["created_at"]
    log_lines.clear()
    memory.setup_sync(False)
    assert not any(text.startswith(("Creating pavix", "Migrating")) for _, text in log_lines)
    assert meta(sql)["created_at"] == created
    with pytest.raises(RuntimeError) as caught:
        memory.setup_sync(True)
    assert str(caught.value) == (
        "translation_units already exists with different partitioning."
        " Use the existing setup or create a fresh database."
    )
    assert memory._partitioned is False
    assert sql("SELECT relkind FROM pg_class WHERE relname = 'translation_units'") == [("r",)]


def test_version_1_is_migrated_and_its_rows_reindexed(memory, sql, log_lines):
    sql(VERSION_1)
    with pytest.raises(RuntimeError, match="different partitioning"):
        memory.setup_sync(False)
    assert meta(sql)["schema_version"] == "1"
    memory.setup_sync()
    assert ("INFO", "Migrating pavix database schema to version 2") in log_lines
    assert ("INFO", "Migrating pavix database schema to version 3") in log_lines
    assert ("INFO", "Migrating pavix database schema to version 4") in log_lines
    assert ("INFO", "Migrating pavix database schema to version 5") in log_lines
    assert ("INFO", "Migrating pavix database schema to version 6") in log_lines
    assert meta(sql) == {"schema_version": "6", "created_at": "long ago"}
    rows = sql(
        "SELECT unit_key, source_match_text, placeholder_signature, placeholder_index_version"
        " FROM translation_units ORDER BY unit_key"
    )
    from pavix.placeholders import canonicalize

    for key, source, (stored_key, match, signature, version) in zip(
        ["k1", "k2"], ["Delete %d FILES", "Hello {name}"], rows, strict=True
    ):
        assert stored_key == key
        expected = canonicalize(source)
        assert (match, signature, version) == (
            oracle_match_text(expected.text),
            expected.signature,
            1,
        )
        assert "\x1f" in match
    indexes = {name for (name,) in sql("SELECT indexname FROM pg_indexes")}
    assert {"idx_tu_match_exact", "idx_tu_match_ice", "idx_tu_match_source_trgm"} <= indexes
    # Rows a client inserts without the match columns are visibly stale in a migrated schema.
    sql(
        "INSERT INTO translation_units (unit_key, source_text, source_locale)"
        " VALUES ('k3', 'x', 'en')"
    )
    assert sql("SELECT placeholder_index_version FROM translation_units WHERE unit_key='k3'") == [
        (0,)
    ]


@pytest.mark.parametrize(
    ("version", "layout", "error", "message"),
    [
        (
            "7",
            "false",
            RuntimeError,
            "Database schema is newer than this pavix version."
            " Upgrade pavix before using this translation memory.",
        ),
        ("0", "true", RuntimeError, "No database migration is available for version 1"),
        (
            "two",
            "true",
            RuntimeError,
            "The stored schema version of the translation memory in the database of pool"
            " 'pavix-writer', 'two', is no version a pavix writes, and the memory has no unit"
            " table: delete the row (DELETE FROM _pavix_meta WHERE key = 'schema_version') for"
            " setup() to make a new memory",
        ),
    ],
)
def test_unusable_versions_are_refused_unchanged(memory, sql, version, layout, error, message):
    sql("CREATE TABLE _pavix_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
    sql(
        "INSERT INTO _pavix_meta VALUES ('schema_version', %s), ('partitioned', %s)",
        (version, layout),
    )
    with pytest.raises(error) as caught:
        memory.setup_sync(True)
    if message:
        assert str(caught.value) == message
    assert meta(sql) == {"schema_version": version, "partitioned": layout}
    assert sql("SELECT to_regclass('translation_units')") == [(None,)]


@pytest.mark.parametrize(("stored", "flat"), [(" 6 ", False), ("6", True)])
def test_stored_version_and_layout_are_read_as_written(memory, sql, stored, flat):
    memory.setup_sync(not flat)
    sql("UPDATE _pavix_meta SET value = %s WHERE key = 'schema_version'", (stored,))
    if flat:  # only "true" exactly means partitioned
        sql("UPDATE _pavix_meta SET value = 'False' WHERE key = 'partitioned'")
    memory.setup_sync(not flat)
    assert memory._partitioned is (not flat)


# The tables that hold unit rows (the flat table, or each partition: a partitioned table holds
# none) and their storage settings, as the server's catalog has them.
_LEAF_STORAGE = r"""
SELECT relname::text, reloptions
FROM pg_class
WHERE relkind = 'r' AND relnamespace = current_schema()::regnamespace
    AND (relname = 'translation_units' OR relname LIKE 'tu\_%')
ORDER BY 1
"""


def _leaf_names(partitioned, locales):
    if not partitioned:
        return ["translation_units"]
    return sorted(["tu_default", *(schema.partition_name_for_locale(code) for code in locales)])


@pytest.mark.parametrize("partitioned", [True, False])
@pytest.mark.parametrize("made_by", ["setup", "version 4"])
def test_tables_of_unit_rows_leave_half_of_each_page_free(memory, sql, partitioned, made_by):
    memory.setup_sync(partitioned)
    memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
    if made_by == "version 4":
        # What version 4 made: the same tables with the server's default storage, without
        # the column of version 6.
        sql("ALTER TABLE translation_units DROP COLUMN target_maps_to_source")
        for name, _ in sql(_LEAF_STORAGE):
            sql(f'ALTER TABLE "{name}" RESET (fillfactor)')
        sql("UPDATE _pavix_meta SET value = '4' WHERE key = 'schema_version'")
        assert {options for _, options in sql(_LEAF_STORAGE)} == {None}
        memory.setup_sync(partitioned)
        assert meta(sql)["schema_version"] == "6"
    # A locale's partition made after the setup gets the same storage.
    memory.load_sync(document([("k", "Open", "Ouvrir")], target_locale="fr"), progress=False)
    memory.load_sync(document([("k", "Abrir", "Open")], source_locale="es"), progress=False)
    assert sql(_LEAF_STORAGE) == [
        (name, ["fillfactor=50"]) for name in _leaf_names(partitioned, ["en", "es"])
    ]


@pytest.mark.parametrize("partitioned", [True, False])
def test_a_load_that_meets_stored_units_rewrites_each_in_its_own_page(memory, sql, partitioned):
    memory.setup_sync(partitioned)
    units = document([(f"k{n}", f"Source text number {n}", f"Zieltext {n}") for n in range(600)])
    memory.load_sync(units, progress=False)
    place = "SELECT unit_key, ctid::text, usage_count FROM translation_units ORDER BY unit_key"
    before = sql(place)
    assert len({ctid.split(",")[0] for _, ctid, _ in before}) > 2  # rows on several pages
    memory.load_sync(units, progress=False)
    after = sql(place)
    for (key, old, count), (same_key, new, new_count) in zip(before, after, strict=True):
        assert (same_key, new_count) == (key, count + 1)
        # A new version of the row, in the page of the old one.
        assert new != old and new.split(",")[0] == old.split(",")[0]


def test_handle_is_partitioned_until_setup():
    assert TranslationMemory(None, True)._partitioned is True


async def _ensure(dsn, locale, *, hold=None, partitioned=True):
    memory = await connect(dsn, min_size=1, pipeline=False)
    memory._partitioned = partitioned
    try:
        async with memory._pools.writer.connection() as conn:
            await loading.ensure_partition(conn, locale, memory._partitioned)
            if hold is not None:
                await hold.wait()
    finally:
        await memory.close()


@pytest.mark.parametrize("locale", ["en-US", "it's", 'say "hi"', "", "ÉTÉ"])
def test_partition_is_created_for_the_locale_as_given(memory, fresh_dsn, sql, locale):
    memory.setup_sync()
    for _ in range(2):  # the second load of a locale finds its partition
        asyncio.run(_ensure(fresh_dsn, locale))
    name = schema.partition_name_for_locale(locale)
    assert meta(sql)["partition:" + locale] == name
    sql(
        "INSERT INTO translation_units (unit_key, source_text, source_match_text,"
        " placeholder_signature, source_locale) VALUES ('k', 's', 's', '', %s)",
        (locale,),
    )
    assert sql("SELECT tableoid::regclass::text FROM translation_units") == [(name,)]


def test_concurrent_first_loads_of_a_locale_both_succeed(memory, fresh_dsn, sql):
    memory.setup_sync()

    async def both():
        first_holds = asyncio.Event()
        first = asyncio.create_task(_ensure(fresh_dsn, "pt-BR", hold=first_holds))
        await asyncio.sleep(0.3)  # let the first create the table and keep its transaction
        second = asyncio.create_task(_ensure(fresh_dsn, "pt-BR"))
        await asyncio.sleep(0.3)
        first_holds.set()
        await asyncio.gather(first, second)

    asyncio.run(both())
    assert meta(sql)["partition:pt-BR"] == schema.partition_name_for_locale("pt-BR")


def test_partition_over_rows_in_the_default_partition_is_refused(memory, fresh_dsn, sql):
    memory.setup_sync()
    sql(
        "INSERT INTO translation_units (unit_key, source_text, source_match_text,"
        " placeholder_signature, source_locale) VALUES ('k', 's', 's', '', 'nl')"
    )
    with pytest.raises(psycopg.errors.CheckViolation, match="tu_default"):
        asyncio.run(_ensure(fresh_dsn, "nl"))
    assert "partition:nl" not in meta(sql)


def test_flat_memory_ensures_no_partition(log_lines):
    class Untouchable:
        def cursor(self):
            raise AssertionError("no statement may reach the server")

    asyncio.run(loading.ensure_partition(Untouchable(), "en", False))
    assert log_lines == []


def oracle_match_text(canonical_text):
    """The normal form of a canonical text written from its description: case folded, white
    space collapsed, the U+001F markers kept (protected by a sentinel while splitting)."""
    counter = 0
    folded = canonical_text.casefold()
    while f"\ufdd0pavix{counter}\ufdef" in folded:
        counter += 1
    sentinel = f"\ufdd0PAVIX{counter}\ufdef"
    normal = " ".join(canonical_text.replace("\x1f", sentinel).casefold().split())
    return normal.replace(sentinel.casefold(), "\x1f")
