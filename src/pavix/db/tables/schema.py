"""The translation memory's PostgreSQL schema, version 6, as statement texts.

Every text holds complete statements, each ended by a semicolon. In the texts that create a
schema no statement holds a semicolon of its own, so cutting such a text at its semicolons
yields its statements; a migration runs as one text.
"""

import hashlib
import re

from pavix._reporting.table import ErrorCode, make_error

__all__ = [
    "CREATE_EXTENSIONS",
    "CREATE_META_TABLE",
    "CREATE_PLACEHOLDER_INDEXES",
    "CREATE_TEMP_COMMENTS",
    "CREATE_TEMP_PARTS",
    "CREATE_TEMP_TAGS",
    "CREATE_TEMP_UNITS",
    "CREATE_TEMP_UNIT_MAP",
    "CURRENT_VERSION",
    "MAPS_TO_SOURCE_VERSION",
    "MIGRATIONS",
    "MIGRATION_V2",
    "MIGRATION_V3",
    "MIGRATION_V4",
    "MIGRATION_V5",
    "MIGRATION_V6",
    "SCHEMA_V2_FLAT",
    "SCHEMA_V2_PARTITIONED",
    "SCHEMA_V2_SHARED",
    "TABLE_COLUMNS",
    "UNIT_TABLE_OPTIONS",
    "UNIT_TABLE_STORAGE",
    "partition_name_for_locale",
    "schema_for_partitioning",
]

CURRENT_VERSION = 6

CREATE_EXTENSIONS = """
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE EXTENSION IF NOT EXISTS pgcrypto;
"""

CREATE_META_TABLE = """
CREATE TABLE IF NOT EXISTS _pavix_meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
"""

# The stored identity of a unit, exact in every part: the source text as stored, its inline
# codes (type and original text of each source tag, in tag order), the neighbouring sources,
# the unit's message context and its plural form (variant, category and index), each text
# preceded by its byte length so that no two different field lists encode alike. An absent
# message context or index is "-", which no length prefix starts with. Matching compares
# canonical forms of its own; this only decides which rows are one unit.
SOURCE_CODE_IDENTITY = """string_agg(
    octet_length(tag_type)::text || ':' || tag_type
    || octet_length(original_text)::text || ':' || original_text,
    '' ORDER BY tag_order, tag_id COLLATE "C"
)"""


def _identity_encoding(row: str) -> str:
    return f"""md5(
            octet_length({row}source_text)::text || ':' || {row}source_text
            || octet_length({row}previous_source)::text || ':' || {row}previous_source
            || octet_length({row}next_source)::text || ':' || {row}next_source
            || COALESCE(
                octet_length({row}extensions ->> 'po_msgctxt')::text || ':'
                || ({row}extensions ->> 'po_msgctxt'),
                '-'
            )
            || COALESCE(
                octet_length({row}extensions ->> 'gettext_index')::text || ':'
                || ({row}extensions ->> 'gettext_index'),
                '-'
            )
            || octet_length({row}plural_variant)::text || ':' || {row}plural_variant
            || octet_length({row}plural_category)::text || ':' || {row}plural_category
            || octet_length({row}source_code_identity)::text || ':' || {row}source_code_identity
        )"""


# The generated identity columns of version 3: the source's hash, the whole identity's hash and
# the target's hash.
_V3_IDENTITY_COLUMN_DEFINITIONS = (
    "source_hash TEXT NOT NULL GENERATED ALWAYS AS (md5(source_text)) STORED",
    f"context_hash TEXT NOT NULL GENERATED ALWAYS AS ({_identity_encoding('')}) STORED",
    "target_hash TEXT GENERATED ALWAYS AS (md5(target_text)) STORED",
)
# What tells apart rows of one source identity, never NULL, so the unique constraint covers
# every row: the target's hash, or for an untranslated row its unit key's (after a "-", which
# no hash starts with): a unit without a translation is stored once per key.
_TARGET_KEY_HASH = (
    "target_key_hash TEXT NOT NULL"
    " GENERATED ALWAYS AS (COALESCE(md5(target_text), '-' || md5(unit_key))) STORED"
)
_IDENTITY_COLUMN_DEFINITIONS = (*_V3_IDENTITY_COLUMN_DEFINITIONS, _TARGET_KEY_HASH)
_IDENTITY_COLUMNS = "".join(
    f"\n    {definition}," for definition in _IDENTITY_COLUMN_DEFINITIONS
).rstrip(",")
_V3_ADD_HASHES = "".join(
    f",\n    ADD COLUMN {definition}" for definition in _V3_IDENTITY_COLUMN_DEFINITIONS
)

# Whether the row's translation can be carried over to any query at all: false when one of its
# placeholders has no argument in its source (the load computes it); NULL where unknown (no
# translation, texts in token form, rows stored before version 6 or written by clients). The
# matcher reads the rows it is false for only while its first page lacks results.
_MAPS_TO_SOURCE = "\n    target_maps_to_source BOOLEAN"

# The first version whose rows say whether their translation can be carried over.
MAPS_TO_SOURCE_VERSION = 6

# The columns both layouts share after the key column.
_UNIT_COLUMNS = f"""
    unit_key TEXT NOT NULL,
    source_text TEXT NOT NULL,
    source_match_text TEXT NOT NULL,
    placeholder_signature TEXT NOT NULL,
    placeholder_index_version SMALLINT NOT NULL DEFAULT 1,
    target_text TEXT,
    source_locale TEXT NOT NULL,
    target_locale TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'unknown',
    previous_source TEXT NOT NULL DEFAULT '',
    next_source TEXT NOT NULL DEFAULT '',
    source_code_identity TEXT NOT NULL DEFAULT '',{_IDENTITY_COLUMNS},
    project TEXT NOT NULL DEFAULT '',
    domain TEXT NOT NULL DEFAULT '',
    usage_count BIGINT NOT NULL DEFAULT 0,
    created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    plural_variant TEXT NOT NULL DEFAULT '',
    plural_count BIGINT,
    plural_category TEXT NOT NULL DEFAULT '',
    extensions JSONB NOT NULL DEFAULT '{{}}',{_MAPS_TO_SOURCE},"""

# The stored identity, one row each: the constraint the load's upsert names.
_DEDUP_COLUMNS = "source_hash, target_key_hash, source_locale, target_locale, context_hash"

_DEDUP_CONSTRAINT = f"""
    CONSTRAINT uq_translation_units_dedup UNIQUE ({_DEDUP_COLUMNS})"""

# Version 3's constraint, which left rows without a translation out (their target hash is NULL).
_V3_DEDUP_CONSTRAINT = (
    "\n    CONSTRAINT uq_translation_units_dedup"
    " UNIQUE (source_hash, target_hash, source_locale, target_locale, context_hash)"
)

# The storage of every table that holds unit rows (the flat table, each partition). A load that
# meets a stored unit counts it (usage_count, updated_at), which changes no indexed column: with
# room left in the row's page the new version stays in it and no index gets an entry for it.
# COPY fills the pages up to this mark, so half of each page is room for one new version of
# every row it holds; a version left behind is pruned from the page once no transaction sees it.
_UNIT_TABLE_FILLFACTOR = 50
UNIT_TABLE_STORAGE = f"WITH (fillfactor = {_UNIT_TABLE_FILLFACTOR})"
# The same storage as the server's catalog lists a table's options (pg_class.reloptions).
UNIT_TABLE_OPTIONS = [f"fillfactor={_UNIT_TABLE_FILLFACTOR}"]

SCHEMA_V2_PARTITIONED = f"""
CREATE TABLE IF NOT EXISTS translation_units (
    id UUID DEFAULT gen_random_uuid(),{_UNIT_COLUMNS}
    CONSTRAINT pk_translation_units PRIMARY KEY (id, source_locale),{_DEDUP_CONSTRAINT}
) PARTITION BY LIST (source_locale);
CREATE TABLE IF NOT EXISTS tu_default PARTITION OF translation_units DEFAULT {UNIT_TABLE_STORAGE};
"""

SCHEMA_V2_FLAT = f"""
CREATE TABLE IF NOT EXISTS translation_units (
    id UUID PRIMARY KEY DEFAULT gen_random_uuid(),{_UNIT_COLUMNS}
    CONSTRAINT uq_translation_units_identity UNIQUE (id, source_locale),{_DEDUP_CONSTRAINT}
) {UNIT_TABLE_STORAGE};
"""

_MATCH_EXACT_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_match_exact ON translation_units (
    md5(source_match_text), placeholder_signature, source_locale, target_locale
);"""

# Led by the hash of the match text with its context, so that the in-context search of a source
# stored in many contexts reaches its row directly instead of filtering all of them.
_MATCH_ICE_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_match_ice ON translation_units (
    md5(source_match_text || '|' || lower(previous_source) || '|' || lower(next_source)),
    placeholder_signature,
    source_locale,
    target_locale
);"""

_MATCH_TRGM_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_match_source_trgm
    ON translation_units USING gin (source_match_text gin_trgm_ops);"""

_REINDEX_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_placeholder_reindex
    ON translation_units (placeholder_index_version, source_locale, id)
    WHERE placeholder_index_version < 1;"""


_IDENTITY_INDEXES = """
CREATE INDEX IF NOT EXISTS idx_tu_source_hash ON translation_units (source_hash);
CREATE INDEX IF NOT EXISTS idx_tu_ice ON translation_units (source_hash, context_hash);"""

_UNIT_REFERENCE = """
    FOREIGN KEY (unit_id, source_locale)
        REFERENCES translation_units (id, source_locale) ON DELETE CASCADE"""


_SOURCE_TRGM_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_source_trgm
    ON translation_units USING gin (source_text gin_trgm_ops);"""

_LOCALE_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_locale ON translation_units (source_locale, target_locale);"""
_PROJECT_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_project ON translation_units (project) WHERE project != '';"""
_DOMAIN_INDEX = """
CREATE INDEX IF NOT EXISTS idx_tu_domain ON translation_units (domain) WHERE domain != '';"""

# The unit table's indexes a load's merge never reads, by name: the trigram indexes, the
# costliest to keep up row by row, and the match and listing indexes. A bulk load builds them
# anew after its rows (the identity, key and hash indexes the merge looks rows up by stay).
BULK_REBUILT_INDEXES = {
    "idx_tu_source_trgm": _SOURCE_TRGM_INDEX,
    "idx_tu_match_source_trgm": _MATCH_TRGM_INDEX,
    "idx_tu_match_exact": _MATCH_EXACT_INDEX,
    "idx_tu_match_ice": _MATCH_ICE_INDEX,
    "idx_tu_placeholder_reindex": _REINDEX_INDEX,
    "idx_tu_locale": _LOCALE_INDEX,
    "idx_tu_project": _PROJECT_INDEX,
    "idx_tu_domain": _DOMAIN_INDEX,
}

SCHEMA_V2_SHARED = f"""{_SOURCE_TRGM_INDEX}{_IDENTITY_INDEXES}
{_MATCH_TRGM_INDEX}
{_MATCH_EXACT_INDEX}
{_MATCH_ICE_INDEX}
{_REINDEX_INDEX}{_LOCALE_INDEX}{_PROJECT_INDEX}{_DOMAIN_INDEX}
CREATE TABLE IF NOT EXISTS unit_tags (
    unit_id UUID NOT NULL,
    source_locale TEXT NOT NULL,
    tag_id TEXT NOT NULL,
    tag_type TEXT NOT NULL,
    position BIGINT NOT NULL DEFAULT 0,
    tag_order BIGINT NOT NULL DEFAULT 0,
    attribute_data TEXT NOT NULL DEFAULT '',
    pair_id TEXT NOT NULL DEFAULT '',
    original_name TEXT NOT NULL DEFAULT '',
    original_text TEXT NOT NULL DEFAULT '',
    attributes JSONB NOT NULL DEFAULT '{{}}',
    is_source BOOLEAN NOT NULL,
    PRIMARY KEY (unit_id, source_locale, tag_id, is_source),{_UNIT_REFERENCE}
);
CREATE TABLE IF NOT EXISTS segment_parts (
    unit_id UUID NOT NULL,
    source_locale TEXT NOT NULL,
    is_source BOOLEAN NOT NULL,
    position INTEGER NOT NULL,
    part_type TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (unit_id, source_locale, is_source, position),{_UNIT_REFERENCE}
);
CREATE TABLE IF NOT EXISTS unit_comments (
    id UUID PRIMARY KEY DEFAULT gen_random_uuid(),
    unit_id UUID NOT NULL,
    source_locale TEXT NOT NULL,
    context TEXT NOT NULL,
    timestamp TEXT NOT NULL DEFAULT '',
    context_key TEXT NOT NULL DEFAULT '',
    system TEXT NOT NULL DEFAULT '',
    project TEXT NOT NULL DEFAULT '',
    creator_id TEXT NOT NULL DEFAULT '',
    extensions JSONB NOT NULL DEFAULT '{{}}',{_UNIT_REFERENCE}
);
CREATE INDEX IF NOT EXISTS idx_unit_tags_unit ON unit_tags (unit_id, source_locale);
CREATE INDEX IF NOT EXISTS idx_segment_parts_unit ON segment_parts (unit_id, source_locale);
CREATE INDEX IF NOT EXISTS idx_unit_comments_unit ON unit_comments (unit_id, source_locale);
"""

# A table's statement and its column definitions: a line each, a name and then its type
# (the lines that declare keys and references start with a keyword instead).
_TABLE = re.compile(r"CREATE TABLE IF NOT EXISTS (\w+) \((.*?)\n\)", re.DOTALL)
_COLUMN = re.compile(r"^\s+(\w+) (?:TEXT|UUID|SMALLINT|INTEGER|BIGINT|BOOLEAN|JSONB|TIMESTAMPTZ)\b")


def _table_columns(*texts: str) -> dict[str, tuple[str, ...]]:
    columns = {}
    for text in texts:
        for name, body in _TABLE.findall(text):
            lines = body.splitlines()
            columns[name] = tuple(m.group(1) for line in lines if (m := _COLUMN.match(line)))
    return columns


# The columns of the memory's tables, as this version makes them. Setup names those a table
# lacks: what a renamed or dropped column held cannot be made again.
TABLE_COLUMNS = _table_columns(CREATE_META_TABLE, SCHEMA_V2_FLAT, SCHEMA_V2_SHARED)

CREATE_TEMP_UNITS = f"""
CREATE TEMP TABLE tmp_pavix_units (
    load_id UUID PRIMARY KEY,
    id UUID NOT NULL,
    unit_key TEXT NOT NULL,
    source_text TEXT NOT NULL,
    source_match_text TEXT NOT NULL,
    placeholder_signature TEXT NOT NULL,
    placeholder_index_version SMALLINT NOT NULL,
    target_text TEXT,
    source_locale TEXT NOT NULL,
    target_locale TEXT NOT NULL,
    status TEXT NOT NULL,
    previous_source TEXT NOT NULL,
    next_source TEXT NOT NULL,
    project TEXT NOT NULL,
    domain TEXT NOT NULL,
    usage_count BIGINT NOT NULL,
    plural_variant TEXT NOT NULL,
    plural_count BIGINT,
    plural_category TEXT NOT NULL,
    extensions JSONB NOT NULL,{_MAPS_TO_SOURCE},
    -- Filled from the staged tags after the copy; the identity columns follow it.
    source_code_identity TEXT NOT NULL DEFAULT '',{_IDENTITY_COLUMNS},
    -- The order the rows were copied in, which the merge writes them in.
    copy_order BIGINT GENERATED ALWAYS AS IDENTITY
) ON COMMIT DROP;
"""

CREATE_TEMP_TAGS = """
CREATE TEMP TABLE tmp_pavix_tags (
    load_id UUID NOT NULL,
    source_locale TEXT NOT NULL,
    tag_id TEXT NOT NULL,
    tag_type TEXT NOT NULL,
    position BIGINT NOT NULL,
    tag_order BIGINT NOT NULL,
    attribute_data TEXT NOT NULL,
    pair_id TEXT NOT NULL,
    original_name TEXT NOT NULL,
    original_text TEXT NOT NULL,
    attributes JSONB NOT NULL,
    is_source BOOLEAN NOT NULL
) ON COMMIT DROP;
"""

CREATE_TEMP_PARTS = """
CREATE TEMP TABLE tmp_pavix_parts (
    load_id UUID NOT NULL,
    source_locale TEXT NOT NULL,
    is_source BOOLEAN NOT NULL,
    position INTEGER NOT NULL,
    part_type TEXT NOT NULL,
    value TEXT NOT NULL
) ON COMMIT DROP;
"""

CREATE_TEMP_COMMENTS = """
CREATE TEMP TABLE tmp_pavix_comments (
    load_id UUID NOT NULL,
    source_locale TEXT NOT NULL,
    context TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    context_key TEXT NOT NULL,
    system TEXT NOT NULL,
    project TEXT NOT NULL,
    creator_id TEXT NOT NULL,
    extensions JSONB NOT NULL
) ON COMMIT DROP;
"""

CREATE_TEMP_UNIT_MAP = """
CREATE TEMP TABLE tmp_pavix_unit_map (
    load_id UUID PRIMARY KEY,
    unit_id UUID NOT NULL,
    source_locale TEXT NOT NULL
) ON COMMIT DROP;
"""

MIGRATION_V2 = f"""
-- Rows that exist before this migration, and rows inserted later without the match columns,
-- get placeholder_index_version 0: they are stale until the placeholder reindex rewrites them.
ALTER TABLE translation_units
    ADD COLUMN IF NOT EXISTS source_match_text TEXT NOT NULL DEFAULT '',
    ADD COLUMN IF NOT EXISTS placeholder_signature TEXT NOT NULL DEFAULT '',
    ADD COLUMN IF NOT EXISTS placeholder_index_version SMALLINT NOT NULL DEFAULT 0;
{_REINDEX_INDEX}
"""

CREATE_PLACEHOLDER_INDEXES = f"""{_MATCH_TRGM_INDEX}
{_MATCH_EXACT_INDEX}
{_MATCH_ICE_INDEX}
"""

# Version 3 makes the stored identity exact (see _identity_encoding) and indexes the target's
# hash instead of the target. The new identity tells apart whatever the old one did, so no two
# stored rows collide under it; rows that the old identity had already merged stay one row.
# Counts and tag positions become 64-bit; the in-context index leads with the context's hash;
# tables and indexes the memory lacks are created.
MIGRATION_V3 = f"""
ALTER TABLE translation_units DROP CONSTRAINT IF EXISTS uq_translation_units_dedup;
DROP INDEX IF EXISTS idx_tu_match_ice;
ALTER TABLE translation_units
    DROP COLUMN IF EXISTS source_hash,
    DROP COLUMN IF EXISTS context_hash,
    ALTER COLUMN usage_count TYPE BIGINT,
    ALTER COLUMN plural_count TYPE BIGINT,
    ADD COLUMN IF NOT EXISTS source_code_identity TEXT NOT NULL DEFAULT ''{_V3_ADD_HASHES};
{SCHEMA_V2_SHARED}
ALTER TABLE unit_tags
    ALTER COLUMN position TYPE BIGINT,
    ALTER COLUMN tag_order TYPE BIGINT;
UPDATE translation_units AS unit SET source_code_identity = codes.identity
FROM (
    SELECT unit_id, source_locale, {SOURCE_CODE_IDENTITY} AS identity
    FROM unit_tags
    WHERE is_source
    GROUP BY unit_id, source_locale
) AS codes
WHERE unit.id = codes.unit_id AND unit.source_locale = codes.source_locale;
ALTER TABLE translation_units ADD {_V3_DEDUP_CONSTRAINT.strip()};
"""

# The identity columns of a stored unit in a statement's row "unit".
_IDENTITY_GROUP = (
    "unit.source_hash, unit.target_key_hash, unit.source_locale, unit.target_locale,"
    " unit.context_hash"
)

# Version 4 makes the unique constraint cover rows without a translation, which two loads at
# once could store twice. Of the rows of one identity the most recently updated stays (the one
# the merge gave the last load's tags, parts and comments), with the highest usage count and
# the earliest creation time of them all; the others go with their child rows.
MIGRATION_V4 = f"""
ALTER TABLE translation_units ADD COLUMN IF NOT EXISTS {_TARGET_KEY_HASH};
UPDATE translation_units AS kept SET
    usage_count = repeated.usage_count,
    created_at = repeated.created_at
FROM (
    SELECT
        id,
        source_locale,
        row_number() OVER identity_rows AS rank,
        max(usage_count) OVER identity_group AS usage_count,
        min(created_at) OVER identity_group AS created_at,
        count(*) OVER identity_group AS copies
    FROM translation_units AS unit
    WINDOW
        identity_group AS (PARTITION BY {_IDENTITY_GROUP}),
        identity_rows AS (PARTITION BY {_IDENTITY_GROUP} ORDER BY updated_at DESC, id DESC)
) AS repeated
WHERE repeated.copies > 1 AND repeated.rank = 1
    AND kept.id = repeated.id AND kept.source_locale = repeated.source_locale;
DELETE FROM translation_units AS unit
USING (
    SELECT
        id,
        source_locale,
        row_number() OVER (PARTITION BY {_IDENTITY_GROUP} ORDER BY updated_at DESC, id DESC)
            AS rank
    FROM translation_units AS unit
) AS repeated
WHERE repeated.rank > 1 AND unit.id = repeated.id AND unit.source_locale = repeated.source_locale;
ALTER TABLE translation_units DROP CONSTRAINT IF EXISTS uq_translation_units_dedup;
ALTER TABLE translation_units ADD {_DEDUP_CONSTRAINT.strip()};
"""

# Version 5 leaves room in the pages of the tables that hold unit rows (UNIT_TABLE_STORAGE):
# the flat table, or each partition (a partitioned table has no storage of its own). Pages
# written from then on keep the room; the full pages of rows stored before stay as they are
# until their rows move.
MIGRATION_V5 = f"""
DO $$
DECLARE
    leaf regclass;
BEGIN
    FOR leaf IN
        SELECT c.oid::regclass FROM pg_class AS c
        WHERE c.relkind = 'r'
            AND (c.oid = 'translation_units'::regclass
                 OR c.oid IN (
                     SELECT inhrelid FROM pg_inherits
                     WHERE inhparent = 'translation_units'::regclass
                 ))
    LOOP
        EXECUTE format('ALTER TABLE %s SET (fillfactor = {_UNIT_TABLE_FILLFACTOR})', leaf);
    END LOOP;
END
$$;
"""

# Version 6 records whether a row's translation can be carried over to any query; the rows
# stored before it hold NULL (unknown) until a load meets them.
MIGRATION_V6 = f"""
ALTER TABLE translation_units ADD COLUMN IF NOT EXISTS{_MAPS_TO_SOURCE};
"""

MIGRATIONS = {
    2: MIGRATION_V2,
    3: MIGRATION_V3,
    4: MIGRATION_V4,
    5: MIGRATION_V5,
    6: MIGRATION_V6,
}

_PARTITION_SAFE_RE = re.compile(r"[^a-z0-9_]+")

# A partition name is "tu_" + 36 readable characters + "_" + 8 digest digits at most: 48,
# below the 63 bytes at which the server would silently truncate an identifier.
_PARTITION_READABLE_CHARS = 36


def schema_for_partitioning(partitioned: bool) -> str:
    """The DDL of the unit table in the chosen layout, its indexes and the child tables."""
    if type(partitioned) is not bool:
        raise make_error(ErrorCode.partitioned_must_bool_not, type(partitioned).__name__)
    return (SCHEMA_V2_PARTITIONED if partitioned else SCHEMA_V2_FLAT) + SCHEMA_V2_SHARED


def partition_name_for_locale(source_locale: str) -> str:
    """The table name of a source locale's partition: readable part plus a digest of the
    locale as given, so locales whose readable parts coincide stay apart."""
    if not isinstance(source_locale, str):
        raise make_error(ErrorCode.source_locale_must_str_not, type(source_locale).__name__)
    readable = _PARTITION_SAFE_RE.sub("_", source_locale.lower()).strip("_")
    readable = readable[:_PARTITION_READABLE_CHARS] if readable else "empty"
    digest = hashlib.md5(source_locale.encode("utf-8")).hexdigest()[:8]
    return f"tu_{readable}_{digest}"
