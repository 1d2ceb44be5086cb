"""The translation memory's named statements: match, merge and fetch.

Parameters are positional "%s" bound by the client library, in the order the statement lists
them; a statement that uses a parameter twice reads it from a one-row "query" subquery, which
the server folds into constants. Result columns carry the field names of the records they fill.
"""

__all__ = [
    "COUNT_MAPPED_UNITS_QUERY",
    "DENSE_FUZZY_MATCH_QUERY",
    "DENSE_FUZZY_REST_MATCH_QUERY",
    "DELETE_DUPLICATE_STAGED_UNITS_QUERY",
    "DELETE_MAPPED_COMMENTS_QUERY",
    "DELETE_MAPPED_PARTS_QUERY",
    "DELETE_MAPPED_TAGS_QUERY",
    "FETCH_COMMENTS_FOR_UNITS_QUERY",
    "FETCH_FUZZY_REST_ROWS_QUERY",
    "FETCH_FUZZY_ROWS_QUERY",
    "FETCH_PARTS_FOR_UNITS_QUERY",
    "FETCH_TAGS_FOR_UNITS_QUERY",
    "FETCH_TAG_SIGNATURES_QUERY",
    "FETCH_UNITS_BY_SOURCE_QUERY",
    "FETCH_UNITS_BY_SOURCE_TARGETS_QUERY",
    "FETCH_UNITS_QUERY",
    "FETCH_UNIT_BY_KEY_QUERY",
    "FUZZY_MATCH_QUERY",
    "FUZZY_REST_MATCH_QUERY",
    "ICE_MATCH_QUERY",
    "INSERT_COMMENTS_QUERY",
    "INSERT_PARTS_QUERY",
    "INSERT_TAGS_QUERY",
    "LIST_SCOPE_TRIGRAMS_QUERY",
    "MAP_LOADED_UNITS_QUERY",
    "MATCH_QUERY",
    "QUERY_TRIGRAMS_QUERY",
    "SIMILAR_SHARE_QUERY",
    "STAGE_SOURCE_CODE_IDENTITY_QUERY",
    "TOKEN_FORM_DENSE_FUZZY_MATCH_QUERY",
    "TOKEN_FORM_FUZZY_MATCH_QUERY",
    "TOKEN_FORM_ICE_MATCH_QUERY",
    "TOKEN_FORM_MATCH_QUERY",
    "UPSERT_AND_MAP_UNITS_QUERY",
    "UPSERT_UNITS_QUERY",
]

from pavix.db.tables.schema import SOURCE_CODE_IDENTITY

_MATCH_COLUMNS = """
    unit.id::text AS id,
    unit.unit_key,
    unit.source_text,
    unit.target_text,
    unit.status,
    unit.previous_source,
    unit.next_source,
    unit.source_match_text,
    unit.placeholder_signature,
    CASE WHEN unit.extensions ? 'po_msgid' THEN coalesce(unit.extensions ->> 'flags', '') END
        AS po_flags"""

# The last keys of equal scores, the same in every run (ids are random and come last, for rows
# that agree in all of these): the unit key, the source, the translation and the neighbouring
# sources, compared byte by byte. They are columns of every schema version, so a reader's
# statements stay valid on a memory another process has not yet migrated.
_TIE_COLUMNS = ("unit_key", "source_text", "target_text", "previous_source", "next_source")
_TIE = ", ".join(f'unit.{column} COLLATE "C"' for column in _TIE_COLUMNS)
_TIE_ORDER = ", ".join(f'unit.{column} COLLATE "C" DESC' for column in _TIE_COLUMNS)
_AFTER_TIE = ", ".join(f"query.after_{column}" for column in _TIE_COLUMNS)

_PAGE_COLUMNS = """
    unit.usage_count AS page_usage_count,
    unit.updated_at AS page_updated_at"""

# An exact candidate whose source is the query's letter for letter ranks before one that
# equals it only by the case-folded match key.
_CASE_RANK = "(unit.source_text = query.exact_source)::integer"

# Candidates share the query's signature and locale pair and have a translation.
_COMMON_MATCH_CONDITIONS = """
    unit.placeholder_signature = query.signature
    AND unit.source_locale = query.source_locale
    AND unit.target_locale = query.target_locale
    AND unit.target_text IS NOT NULL"""

_SAME_MATCH_TEXT = """
    md5(unit.source_match_text) = md5(query.hashed_match_text)
    AND unit.source_match_text = query.match_text"""

_IN_CONTEXT = """
    md5(unit.source_match_text || '|' || lower(unit.previous_source) || '|'
        || lower(unit.next_source))
    = md5(query.match_text || '|' || lower(query.previous_source) || '|'
        || lower(query.next_source))
    AND lower(unit.previous_source) = lower(query.previous_source)
    AND lower(unit.next_source) = lower(query.next_source)"""

_EXACT_KEYSET = f"""
    (query.after_id IS NULL
     OR ({_CASE_RANK}, unit.usage_count, unit.updated_at, {_TIE}, unit.id)
        < (query.after_case_rank, query.after_usage_count, query.after_updated_at,
           {_AFTER_TIE}, query.after_id))
ORDER BY {_CASE_RANK} DESC, unit.usage_count DESC, unit.updated_at DESC, {_TIE_ORDER},
    unit.id DESC
LIMIT (SELECT page_size FROM query_page)"""

_EXACT_PARAMETERS = """
    %s::text AS match_text,
    %s::text AS hashed_match_text,
    %s::text AS signature,
    %s::text AS source_locale,
    %s::text AS target_locale,
    %s::text AS previous_source,
    %s::text AS next_source,"""

_AFTER_TIE_PARAMETERS = "".join(f"\n    %s::text AS after_{column}," for column in _TIE_COLUMNS)

_KEYSET_PARAMETERS = f"""
    %s::bigint AS after_usage_count,
    %s::timestamptz AS after_updated_at,{_AFTER_TIE_PARAMETERS}
    %s::uuid AS after_id,
    %s::integer AS page_size"""

_EXACT_KEYSET_PARAMETERS = f"""
    %s::text AS exact_source,
    %s::integer AS after_case_rank,{_KEYSET_PARAMETERS}"""

# A query looked up in its token form meets only units stored in that form: rows without a
# token's opening are left to the server to drop (the client checks the whole token). Not an
# indexed expression, so it never leads another index.
_TOKEN_FORM_ONLY = """
    AND strpos(unit.source_text, '{PAVIX_P') > 0"""


def _ice_match_query(conditions: str) -> str:
    return f"""
WITH query AS (SELECT {_EXACT_PARAMETERS}{_EXACT_KEYSET_PARAMETERS}),
query_page AS (SELECT page_size FROM query)
SELECT {_MATCH_COLUMNS},
    1.0::float8 AS score,
    'ice'::text AS kind,{_PAGE_COLUMNS},
    {_CASE_RANK} AS page_case_rank
FROM translation_units AS unit, query
-- Found through the in-context index alone: no condition here may lead another index.
WHERE unit.source_match_text = query.match_text
    AND {_IN_CONTEXT}
    AND {conditions}
    AND {_EXACT_KEYSET};
"""


def _match_query(conditions: str) -> str:
    return f"""
WITH query AS (SELECT {_EXACT_PARAMETERS}
    %s::boolean AS exclude_context,{_EXACT_KEYSET_PARAMETERS}),
query_page AS (SELECT page_size FROM query)
SELECT {_MATCH_COLUMNS},
    1.0::float8 AS score,
    'exact'::text AS kind,{_PAGE_COLUMNS},
    {_CASE_RANK} AS page_case_rank
FROM translation_units AS unit, query
WHERE {_SAME_MATCH_TEXT}
    AND (NOT query.exclude_context
         OR lower(unit.previous_source) <> lower(query.previous_source)
         OR lower(unit.next_source) <> lower(query.next_source))
    AND {conditions}
    AND {_EXACT_KEYSET};
"""


def _fuzzy_match_query(conditions: str) -> str:
    return f"""
WITH query AS (SELECT
    %s::text AS match_text,
    %s::text AS hashed_match_text,
    %s::text AS signature,
    %s::text AS source_locale,
    %s::text AS target_locale,
    %s::float8 AS threshold,
    %s::float8 AS after_score,{_KEYSET_PARAMETERS}),
query_page AS (SELECT page_size FROM query),
-- OFFSET 0 keeps the scored rows a subquery of their own: each row's similarity is computed
-- once, not again for the threshold, the order and the page's keyset, which among many
-- similar sources would cost more than the index scan itself.
scored AS (
    SELECT unit.*, similarity(unit.source_match_text, query.match_text)::float8 AS score
    FROM translation_units AS unit, query
    WHERE unit.source_match_text %% query.match_text
        AND NOT ({_SAME_MATCH_TEXT})
        AND {conditions}
    OFFSET 0
)
SELECT {_MATCH_COLUMNS},
    unit.score,
    'fuzzy'::text AS kind,{_PAGE_COLUMNS}
FROM scored AS unit, query
-- similarity() is a real: compared as a real, a candidate exactly at the threshold passes.
WHERE unit.score::real >= query.threshold::real
    AND (query.after_id IS NULL
         OR (unit.score, unit.usage_count, unit.updated_at, {_TIE}, unit.id)
            < (query.after_score, query.after_usage_count, query.after_updated_at,
               {_AFTER_TIE}, query.after_id))
ORDER BY unit.score DESC, unit.usage_count DESC, unit.updated_at DESC, {_TIE_ORDER},
    unit.id DESC
LIMIT (SELECT page_size FROM query_page);
"""


# The rest of a fuzzy tier after its first page, as a query as written meets a memory of
# version 6 or later: without the rows whose translation can be carried over to no query. Those
# rank below every row of the first page, which holds more rows than a match returns, so they
# could only have filled the reserve of results that cannot be applied.
_MAY_APPLY = """
    AND unit.target_maps_to_source IS NOT FALSE"""

# The three tiers, each as a query as written meets the memory and as its token form does.
ICE_MATCH_QUERY = _ice_match_query(_COMMON_MATCH_CONDITIONS)
MATCH_QUERY = _match_query(_COMMON_MATCH_CONDITIONS)
FUZZY_MATCH_QUERY = _fuzzy_match_query(_COMMON_MATCH_CONDITIONS)
TOKEN_FORM_ICE_MATCH_QUERY = _ice_match_query(_COMMON_MATCH_CONDITIONS + _TOKEN_FORM_ONLY)
TOKEN_FORM_MATCH_QUERY = _match_query(_COMMON_MATCH_CONDITIONS + _TOKEN_FORM_ONLY)
TOKEN_FORM_FUZZY_MATCH_QUERY = _fuzzy_match_query(_COMMON_MATCH_CONDITIONS + _TOKEN_FORM_ONLY)
FUZZY_REST_MATCH_QUERY = _fuzzy_match_query(_COMMON_MATCH_CONDITIONS + _MAY_APPLY)

# ---- dense scopes: queries trigram-similar to most rows of their locale pair ----------------
#
# The trigram index serves a query that is similar to few stored rows; for one similar to most of
# them, the index finds every row and the server computes each similarity twice (the operator's
# recheck, then the score). There the tier scans its rows and computes each score once, and a
# batch's queries over one such scope score it here from one listing of its trigrams.


def _part_of_rows(column: str, value: str) -> str:
    """The part of the rows whose ``column`` holds ``value``, from the column's statistics: its
    frequency among the common values, else all of the rows outside them."""
    return f"""(SELECT coalesce(
        (SELECT common.frequency
         FROM unnest(stats.common_values, stats.common_frequencies) AS common(value, frequency)
         WHERE common.value = {value}),
        1 - (SELECT coalesce(sum(frequency), 0) FROM unnest(stats.common_frequencies) AS frequency))
     FROM columns AS stats WHERE stats.name = '{column}')"""


# For each query (a match text, its placeholder signature and its target locale), as the planner
# reads them from the columns' statistics: the table's rows; the share of them whose match text
# the trigram index finds for the query's (those holding at least the threshold's part of its
# trigrams), which the server then rechecks; the share of them the query's text is similar to
# (at the transaction's threshold); and the part of the rows in the query's scope (its signature
# and locale pair). The shares come from the match texts' common values by their frequencies
# and the others by their histogram, the trigrams shared from a value's similarity and the two
# trigram counts; the scope's part from the frequencies of the signature and of the target
# locale among the common values (or all of the rows outside them, which is never less). The
# table is the source locale's partition or, unpartitioned, the unit table: whichever has
# statistics of its own. No row when neither does.
SIMILAR_SHARE_QUERY = f"""
WITH relation AS (
    SELECT namespace.nspname, relation.relname,
        greatest(relation.reltuples, 0)::float8 AS stored_rows
    FROM pg_class AS relation
    JOIN pg_namespace AS namespace ON namespace.oid = relation.relnamespace
    WHERE relation.oid IN (to_regclass(%s), to_regclass('translation_units'))
        AND EXISTS (
            SELECT FROM pg_stats AS stats
            WHERE stats.schemaname = namespace.nspname AND stats.tablename = relation.relname
                AND stats.attname = 'source_match_text' AND NOT stats.inherited
        )
    ORDER BY relation.relname = 'translation_units'
    LIMIT 1
),
columns AS (
    SELECT
        stats.attname AS name,
        stats.null_frac::float8 AS null_frac,
        stats.most_common_vals::text::text[] AS common_values,
        coalesce(stats.most_common_freqs, '{{}}')::float8[] AS common_frequencies,
        coalesce(stats.histogram_bounds::text::text[], '{{}}') AS bounds
    FROM relation
    JOIN pg_stats AS stats
        ON stats.schemaname = relation.nspname AND stats.tablename = relation.relname
    WHERE stats.attname IN ('source_match_text', 'placeholder_signature', 'target_locale')
        AND NOT stats.inherited
),
query AS (
    SELECT query.*,
        cardinality(show_trgm(query.text)) AS trigrams,
        current_setting('pg_trgm.similarity_threshold')::float8 AS threshold
    FROM unnest(%s::text[], %s::text[], %s::text[])
        WITH ORDINALITY AS query(text, signature, target_locale, position)
),
-- Each value of the statistics as a part of the rows: a common value by its frequency, a value
-- of the histogram by an equal part of the rest.
sampled AS (
    SELECT common.value, common.frequency AS part
    FROM columns, unnest(columns.common_values, columns.common_frequencies)
        AS common(value, frequency)
    WHERE columns.name = 'source_match_text'
    UNION ALL
    SELECT bound, (1 - columns.null_frac - (
        SELECT coalesce(sum(frequency), 0) FROM unnest(columns.common_frequencies) AS frequency
    )) / cardinality(columns.bounds)
    FROM columns, unnest(columns.bounds) AS bound
    WHERE columns.name = 'source_match_text'
),
shares AS (
    SELECT query.position,
        coalesce(sum(sampled.part) FILTER (WHERE measure.shared >= query.threshold * query.trigrams
                                          OR measure.score >= query.threshold), 0) AS found,
        coalesce(sum(sampled.part) FILTER (WHERE measure.score >= query.threshold), 0) AS similar
    FROM query
    LEFT JOIN LATERAL (
        SELECT sampled.part, similarity(sampled.value, query.text)::float8 AS score,
            cardinality(show_trgm(sampled.value)) AS value_trigrams
        FROM sampled
    ) AS sampled ON true
    LEFT JOIN LATERAL (
        SELECT sampled.score,
            round(sampled.score * (query.trigrams + sampled.value_trigrams)
                / (1 + sampled.score)) AS shared
    ) AS measure ON true
    GROUP BY query.position
)
SELECT
    query.position::integer,
    relation.stored_rows,
    shares.found::float8,
    shares.similar::float8,
    {_part_of_rows("placeholder_signature", "query.signature")}
    * {_part_of_rows("target_locale", "query.target_locale")}
FROM relation, query JOIN shares ON shares.position = query.position
ORDER BY query.position;
"""


def _dense_fuzzy_query(conditions: str) -> str:
    return f"""
SELECT page.*
FROM (
    SELECT {_MATCH_COLUMNS},
        similarity(unit.source_match_text, query.match_text)::float8 AS score,
        'fuzzy'::text AS kind,{_PAGE_COLUMNS}
    FROM translation_units AS unit, (SELECT
        %s::text AS match_text,
        %s::text AS signature,
        %s::text AS source_locale,
        %s::text AS target_locale) AS query
    -- No trigram operator: every row of the scope is scored once, in the select list.
    WHERE unit.source_match_text <> query.match_text
        AND {conditions}
    ORDER BY score DESC, unit.usage_count DESC, unit.updated_at DESC, {_TIE_ORDER},
        unit.id DESC
    LIMIT %s OFFSET %s
) AS page, (SELECT %s::float8 AS threshold) AS minimum
-- As the operator reads a similarity: a real, a row exactly at the threshold passes.
WHERE page.score::real >= minimum.threshold::real;
"""


# A page of the fuzzy tier over a dense scope (the best rows after the first OFFSET, at most
# LIMIT of them), in the tier's order; as written and in token form.
DENSE_FUZZY_MATCH_QUERY = _dense_fuzzy_query(_COMMON_MATCH_CONDITIONS)
TOKEN_FORM_DENSE_FUZZY_MATCH_QUERY = _dense_fuzzy_query(_COMMON_MATCH_CONDITIONS + _TOKEN_FORM_ONLY)
# The rest of such a tier without the rows that apply to no query, from its first row (the
# rows of the first page among them).
DENSE_FUZZY_REST_MATCH_QUERY = _dense_fuzzy_query(_COMMON_MATCH_CONDITIONS + _MAY_APPLY)

# A dense scope's rows for the batch's own scoring, in one value: each row's id, whether its
# source is in token form, the position of its match text among the queries' texts (0: none of
# them) and its trigrams as show_trgm() prints them; rows in the order of equal scores. The
# separators (U+0001 to U+0003) are in no id, number or printed trigram.
LIST_SCOPE_TRIGRAMS_QUERY = f"""
SELECT convert_to(coalesce(string_agg(
    unit.id::text || chr(2)
        || (strpos(unit.source_text, '{{PAVIX_P') > 0)::integer::text || chr(2)
        || coalesce(array_position(query.texts, unit.source_match_text), 0)::text || chr(2)
        || array_to_string(show_trgm(unit.source_match_text), chr(1)),
    chr(3)
    ORDER BY unit.usage_count DESC, unit.updated_at DESC, {_TIE_ORDER}, unit.id DESC
), ''), 'UTF8')
FROM translation_units AS unit, (SELECT
    %s::text[] AS texts,
    %s::text AS signature,
    %s::text AS source_locale,
    %s::text AS target_locale) AS query
WHERE {_COMMON_MATCH_CONDITIONS};
"""

# The trigrams of each query text as show_trgm() prints them, in the order given.
QUERY_TRIGRAMS_QUERY = """
SELECT array_to_string(show_trgm(query.text), chr(1))
FROM unnest(%s::text[]) WITH ORDINALITY AS query(text, position)
ORDER BY query.position;
"""


def _fuzzy_rows_query(conditions: str) -> str:
    """The rows of a dense scope the batch's scoring chose, by id, as a fuzzy page holds them
    (the score is the batch's)."""
    return f"""
SELECT {_MATCH_COLUMNS},
    0.0::float8 AS score,
    'fuzzy'::text AS kind,{_PAGE_COLUMNS}
FROM translation_units AS unit
WHERE unit.id = ANY(%s::uuid[]) AND unit.source_locale = %s{conditions};
"""


FETCH_FUZZY_ROWS_QUERY = _fuzzy_rows_query("")
# The same rows of the rest of such a tier, as written, without those that apply to no query.
FETCH_FUZZY_REST_ROWS_QUERY = _fuzzy_rows_query(_MAY_APPLY)

# Text identity of a stored row ("stored") and a staged row ("staged"): the same locales and
# the same identity hashes, which both tables generate alike from the same columns. The staged
# rows are read once, in a materialised set, and the stored row is found through the hash
# index: the locales are compared as expressions ("|| ''") so that the locale index, which
# matches every row of a partition, is never taken instead.
_STAGED_UNITS = """
WITH staged_units AS MATERIALIZED (
    SELECT units.* FROM tmp_pavix_units AS units
)"""

_TEXT_IDENTITY = """
    stored.source_locale || '' = staged.source_locale
    AND stored.target_locale || '' = staged.target_locale
    AND stored.source_hash = staged.source_hash
    AND stored.context_hash = staged.context_hash"""

UPSERT_UNITS_QUERY = """
INSERT INTO translation_units (
    id, unit_key, source_text, source_match_text, placeholder_signature,
    placeholder_index_version, target_text, source_locale, target_locale, status,
    previous_source, next_source, source_code_identity, project, domain, usage_count,
    plural_variant, plural_count, plural_category, extensions, target_maps_to_source
)
SELECT
    id, unit_key, source_text, source_match_text, placeholder_signature,
    placeholder_index_version, target_text, source_locale, target_locale, status,
    previous_source, next_source, source_code_identity, project, domain, usage_count,
    plural_variant, plural_count, plural_category, extensions, target_maps_to_source
FROM tmp_pavix_units
-- In the order the rows were copied, which every load sorts alike: two loads of the same
-- units wait for each other's rows in one order and never in a circle.
ORDER BY copy_order
ON CONFLICT ON CONSTRAINT uq_translation_units_dedup DO UPDATE SET
    unit_key = EXCLUDED.unit_key,
    source_text = EXCLUDED.source_text,
    source_match_text = EXCLUDED.source_match_text,
    placeholder_signature = EXCLUDED.placeholder_signature,
    placeholder_index_version = EXCLUDED.placeholder_index_version,
    target_text = EXCLUDED.target_text,
    status = EXCLUDED.status,
    previous_source = EXCLUDED.previous_source,
    next_source = EXCLUDED.next_source,
    project = EXCLUDED.project,
    domain = EXCLUDED.domain,
    plural_variant = EXCLUDED.plural_variant,
    plural_count = EXCLUDED.plural_count,
    plural_category = EXCLUDED.plural_category,
    target_maps_to_source = EXCLUDED.target_maps_to_source,
    usage_count = GREATEST(translation_units.usage_count, EXCLUDED.usage_count) + 1,
    updated_at = now(),
    extensions = translation_units.extensions || EXCLUDED.extensions;
"""

# Each staged unit's inline codes as the stored identity encodes them, from its staged tags.
STAGE_SOURCE_CODE_IDENTITY_QUERY = f"""
UPDATE tmp_pavix_units AS staged SET source_code_identity = codes.identity
FROM (
    SELECT load_id, {SOURCE_CODE_IDENTITY} AS identity
    FROM tmp_pavix_tags
    WHERE is_source
    GROUP BY load_id
) AS codes
WHERE staged.load_id = codes.load_id;
"""

# Two staged units with one stored identity would make the upsert touch a row twice. The client
# removes repeats by its own key first; this removes any the server still finds (by the hashes
# the unique constraint compares), keeping the unit copied first.
DELETE_DUPLICATE_STAGED_UNITS_QUERY = """
DELETE FROM tmp_pavix_units AS staged
USING (
    SELECT load_id
    FROM (
        SELECT
            load_id,
            row_number() OVER (
                PARTITION BY
                    source_hash, target_key_hash, source_locale, target_locale, context_hash
                ORDER BY copy_order
            ) AS copy_number
        FROM tmp_pavix_units
    ) AS numbered
    WHERE copy_number > 1
) AS repeated
WHERE staged.load_id = repeated.load_id;
"""

MAP_LOADED_UNITS_QUERY = f"""{_STAGED_UNITS}
INSERT INTO tmp_pavix_unit_map (load_id, unit_id, source_locale)
SELECT staged.load_id, found.id, found.source_locale
FROM staged_units AS staged
CROSS JOIN LATERAL (
    SELECT stored.id, stored.source_locale
    FROM translation_units AS stored
    WHERE {_TEXT_IDENTITY}
        AND stored.target_text IS NOT DISTINCT FROM staged.target_text
    ORDER BY (stored.id = staged.id) DESC, stored.updated_at DESC
    LIMIT 1
) AS found
ON CONFLICT (load_id) DO UPDATE SET
    unit_id = EXCLUDED.unit_id,
    source_locale = EXCLUDED.source_locale;
"""


# The upsert and the mapping in one statement: each staged unit is mapped to the row the upsert
# inserted or updated for it, as RETURNING hands it back, instead of being looked up again.
# Each staged unit is one of its identity in the batch (the repeats are gone), found by the
# identity hashes. A stored row the unit meets, translated or not (an untranslated one of the
# same unit key), takes the unit's values, whichever load committed it: the constraint makes a
# load that meets another's uncommitted row wait for its end, and then update it.
UPSERT_AND_MAP_UNITS_QUERY = f"""
WITH upserted AS ({UPSERT_UNITS_QUERY.strip().rstrip(";")}
RETURNING id, source_locale, target_locale, source_hash, target_key_hash, context_hash
)
INSERT INTO tmp_pavix_unit_map (load_id, unit_id, source_locale)
SELECT staged.load_id, upserted.id, upserted.source_locale
FROM upserted
JOIN tmp_pavix_units AS staged
    ON staged.source_hash = upserted.source_hash
    AND staged.context_hash = upserted.context_hash
    AND staged.source_locale = upserted.source_locale
    AND staged.target_locale = upserted.target_locale
    AND staged.target_key_hash = upserted.target_key_hash
ON CONFLICT (load_id) DO UPDATE SET
    unit_id = EXCLUDED.unit_id,
    source_locale = EXCLUDED.source_locale;
"""


def _delete_mapped(table: str) -> str:
    return f"""
DELETE FROM {table} AS child
USING tmp_pavix_unit_map AS mapped
WHERE child.unit_id = mapped.unit_id AND child.source_locale = mapped.source_locale;
"""


DELETE_MAPPED_TAGS_QUERY = _delete_mapped("unit_tags")
DELETE_MAPPED_PARTS_QUERY = _delete_mapped("segment_parts")
DELETE_MAPPED_COMMENTS_QUERY = _delete_mapped("unit_comments")

INSERT_TAGS_QUERY = """
INSERT INTO unit_tags (
    unit_id, source_locale, tag_id, tag_type, position, tag_order, attribute_data, pair_id,
    original_name, original_text, attributes, is_source
)
SELECT
    mapped.unit_id, staged.source_locale, staged.tag_id, staged.tag_type, staged.position,
    staged.tag_order, staged.attribute_data, staged.pair_id, staged.original_name,
    staged.original_text, staged.attributes, staged.is_source
FROM tmp_pavix_tags AS staged
JOIN tmp_pavix_unit_map AS mapped ON mapped.load_id = staged.load_id
ON CONFLICT (unit_id, source_locale, tag_id, is_source) DO UPDATE SET
    tag_type = EXCLUDED.tag_type,
    position = EXCLUDED.position,
    tag_order = EXCLUDED.tag_order,
    attribute_data = EXCLUDED.attribute_data,
    pair_id = EXCLUDED.pair_id,
    original_name = EXCLUDED.original_name,
    original_text = EXCLUDED.original_text,
    attributes = EXCLUDED.attributes;
"""

INSERT_PARTS_QUERY = """
INSERT INTO segment_parts (unit_id, source_locale, is_source, position, part_type, value)
SELECT
    mapped.unit_id, staged.source_locale, staged.is_source, staged.position, staged.part_type,
    staged.value
FROM tmp_pavix_parts AS staged
JOIN tmp_pavix_unit_map AS mapped ON mapped.load_id = staged.load_id
ON CONFLICT (unit_id, source_locale, is_source, position) DO UPDATE SET
    part_type = EXCLUDED.part_type,
    value = EXCLUDED.value;
"""

INSERT_COMMENTS_QUERY = """
INSERT INTO unit_comments (
    unit_id, source_locale, context, timestamp, context_key, system, project, creator_id,
    extensions
)
SELECT
    mapped.unit_id, staged.source_locale, staged.context, staged.timestamp, staged.context_key,
    staged.system, staged.project, staged.creator_id, staged.extensions
FROM tmp_pavix_comments AS staged
JOIN tmp_pavix_unit_map AS mapped ON mapped.load_id = staged.load_id;
"""

COUNT_MAPPED_UNITS_QUERY = "SELECT count(*)::int FROM tmp_pavix_unit_map;"

_UNIT_FETCH_COLUMNS = """
    id::text AS id, unit_key, source_text, target_text, source_locale, target_locale, status,
    previous_source, next_source, usage_count, plural_variant, plural_count, plural_category,
    extensions, project, domain"""

FETCH_UNIT_BY_KEY_QUERY = f"""
SELECT {_UNIT_FETCH_COLUMNS}
FROM translation_units
WHERE unit_key = %s
    AND (%s::text = '' OR source_locale = %s::text)
    AND (%s::text = '' OR target_locale = %s::text)
ORDER BY updated_at DESC
LIMIT 1;
"""

# Rows of one key come oldest first, so a reader that keeps the last row per key keeps the
# most recently written translation.
FETCH_UNITS_QUERY = f"""
SELECT {_UNIT_FETCH_COLUMNS}
FROM translation_units
WHERE source_locale = %s AND target_locale = %s
ORDER BY unit_key, updated_at, id;
"""

_BY_SOURCE_ORDER = """
ORDER BY unit_key, source_text, previous_source, next_source, target_locale,
    target_text NULLS FIRST, id"""

FETCH_UNITS_BY_SOURCE_QUERY = f"""
SELECT {_UNIT_FETCH_COLUMNS}
FROM translation_units
WHERE source_locale = %s{_BY_SOURCE_ORDER};
"""

FETCH_UNITS_BY_SOURCE_TARGETS_QUERY = f"""
SELECT {_UNIT_FETCH_COLUMNS}
FROM translation_units
WHERE source_locale = %s AND target_locale = ANY(%s::text[]){_BY_SOURCE_ORDER};
"""

FETCH_TAGS_FOR_UNITS_QUERY = """
SELECT
    unit_id::text AS unit_id, source_locale, tag_id, tag_type, position, tag_order,
    attribute_data, pair_id, original_name, original_text, attributes, is_source
FROM unit_tags
WHERE unit_id = ANY(%s::uuid[])
ORDER BY unit_id, is_source DESC, tag_order, tag_id;
"""

FETCH_PARTS_FOR_UNITS_QUERY = """
SELECT unit_id::text AS unit_id, source_locale, is_source, position, part_type, value
FROM segment_parts
WHERE unit_id = ANY(%s::uuid[])
ORDER BY unit_id, is_source DESC, position;
"""

FETCH_COMMENTS_FOR_UNITS_QUERY = """
SELECT
    unit_id::text AS unit_id, source_locale, context, timestamp, context_key, system, project,
    creator_id, extensions
FROM unit_comments
WHERE unit_id = ANY(%s::uuid[])
ORDER BY unit_id, id;
"""

# Tag ids in byte order, as the query side orders them, whatever the database's collation.
FETCH_TAG_SIGNATURES_QUERY = """
SELECT unit_id::text AS unit_id, tag_type, pair_id
FROM unit_tags
WHERE unit_id = ANY(%s::uuid[]) AND source_locale = %s AND is_source
ORDER BY unit_id, tag_order, tag_id COLLATE "C";
"""
