"""Small documents for the translation-memory tests."""

import psycopg

from pavix.data.structure import BaseStructure, Comment, Data, Meta, Origin


def unit(source, target=None, **fields):
    return Data(source=source, target=target, **fields)


def document(units, source_locale="en", target_locale="de"):
    """A BaseStructure of (key, Data) pairs, or of (key, source, target) triples."""
    data = {}
    for entry in units:
        key, rest = entry[0], entry[1:]
        data[key] = rest[0] if isinstance(rest[0], Data) else unit(*rest)
    return BaseStructure(source_locale=source_locale, target_locale=target_locale, data=data)


def commented(text, project=None):
    return Comment(
        context=text,
        timestamp=None,
        origin=Origin(system="tm-test", project=project, creator_id=None),
        context_key=None,
        extensions={},
    )


def meta(usage_count=None):
    return Meta(usage_count=usage_count)


# Every stored row, its children joined to it by the unit's identity rather than by its random
# id, as sorted texts: equal when two memories hold the same units, tags, parts and comments.
_UNIT_COLUMNS = (
    "unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version,"
    " target_text, source_locale, target_locale, status, previous_source, next_source,"
    " source_code_identity, project, domain, usage_count, plural_variant, plural_count,"
    " plural_category, extensions, source_hash, context_hash, target_hash, target_maps_to_source"
)
_CHILD_COLUMNS = {
    "unit_tags": "tag_id, tag_type, position, tag_order, attribute_data, pair_id, original_name,"
    " original_text, attributes, is_source",
    "segment_parts": "is_source, position, part_type, value",
    "unit_comments": "context, timestamp, context_key, system, project, creator_id, extensions",
}


def stored_memory(sql):
    """The memory's rows without ids and times, children under their unit's key and texts."""
    rows = {
        "translation_units": sorted(map(str, sql(f"SELECT {_UNIT_COLUMNS} FROM translation_units")))
    }
    for table, columns in _CHILD_COLUMNS.items():
        rows[table] = sorted(
            map(
                str,
                sql(
                    f"SELECT unit.unit_key, unit.source_text, unit.target_text, unit.target_locale,"
                    f" {', '.join(f'child.{c.strip()}' for c in columns.split(','))}"
                    f" FROM {table} AS child JOIN translation_units AS unit"
                    " ON unit.id = child.unit_id AND unit.source_locale = child.source_locale"
                ),
            )
        )
    return rows


def stored_at(dsn):
    """stored_memory of the memory at ``dsn``."""

    def sql(statement, params=None):
        with psycopg.connect(dsn) as conn:
            cur = conn.execute(statement, params)
            return cur.fetchall() if cur.description else []

    return stored_memory(sql)
