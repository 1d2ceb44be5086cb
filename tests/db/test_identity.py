"""The stored identity of a unit: every distinct unit of a catalogue survives a load, and a
memory made by the previous schema is migrated in place to the exact identity."""

import dataclasses
import datetime
from pathlib import Path

import psycopg
import pytest
from test_read import as_read_back

from pavix.data.structure import AdjacentContext, BaseStructure, Data
from pavix.db.tables import schema
from pavix.importers import import_po

DATA = Path(__file__).parent / "data"
PEER_CHUNKS = 6


def comparable(data):
    """What a unit read back must give again, leaving out what a merge may raise or join."""
    return dataclasses.replace(data, meta=dataclasses.replace(data.meta, usage_count=None))


def twin(unit, others):
    """Whether another unit read back is this one under another key: same texts, context, codes."""
    same = ("source", "target", "plural", "tags", "previous_context", "next_context")
    return any(
        all(getattr(other, name) == getattr(unit, name) for name in same)
        and other.extensions.get("po_msgctxt") == unit.extensions.get("po_msgctxt")
        for other in others
    )


def round_trip(memory, sql, paths):
    """Loads each catalogue alone, reads it back and compares unit by unit; returns the counts
    of catalogues read, of units compared under their own key and of units loaded."""
    catalogues = units = loaded = 0
    for path in paths:
        try:
            doc = import_po(str(path))
        except (ValueError, OSError, UnicodeError):
            continue  # not a catalogue the reader takes; the readers' tests cover those
        memory.load_sync(doc, progress=False)
        back = memory.to_document_sync(
            source_locale=doc.source_locale, target_locale=doc.target_locale or ""
        )
        loaded += len(doc.data)
        for key, data in doc.data.items():
            expected = comparable(as_read_back(data))
            if key not in back.data:
                # Only a unit repeated in the catalogue itself may be stored once.
                assert twin(expected, [comparable(u) for u in back.data.values()]), (path, key)
                continue
            got = comparable(back.data[key])
            got.comments = sorted(got.comments, key=repr)
            assert (got.source, got.target, got.plural, got.tags) == (
                expected.source,
                expected.target,
                expected.plural,
                expected.tags,
            ), (path, key)
            assert got.previous_context == expected.previous_context, (path, key)
            assert got.next_context == expected.next_context, (path, key)
            units += 1
        catalogues += 1
        sql("TRUNCATE translation_units CASCADE")
    return catalogues, units, loaded


def test_every_corpus_catalogue_reads_back_unit_by_unit(memory, sql, corpus):
    memory.setup_sync(False)
    paths = sorted((corpus / "po").glob("*.po"))
    catalogues, units, loaded = round_trip(memory, sql, paths)
    # These catalogues repeat no unit: every one comes back under its own key.
    assert catalogues == len(paths) and units == loaded > 9000


@pytest.mark.parametrize("chunk", range(PEER_CHUNKS))
def test_every_peer_catalogue_reads_back_unit_by_unit(memory, sql, corpus, chunk):
    memory.setup_sync(False)
    paths = sorted((corpus / "peers" / "po").rglob("*.po"))[chunk::PEER_CHUNKS]
    catalogues, units, loaded = round_trip(memory, sql, paths)
    assert catalogues >= len(paths) - 3 and units > 0.99 * loaded


def contexts(previous, following):
    return {
        "previous_context": AdjacentContext(source=previous),
        "next_context": AdjacentContext(source=following),
    }


# Pairs of units the old identity took for one: letter case, a format directive behind a
# projected placeholder, a message context, and neighbours split at another "|".
DISTINCT_PAIRS = [
    (Data(source="Eb", target="EB"), Data(source="EB", target="EB")),
    (Data(source="%s byte", target="%s Byte"), Data(source="%u byte", target="%u Byte")),
    (
        Data(source="Mar", target="Mär", extensions={"po_msgctxt": "month"}),
        Data(source="Mar", target="Mär", extensions={"po_msgctxt": "month with day"}),
    ),
    (
        Data(source="Hello", target="Hallo", **contexts("b|c", "d")),
        Data(source="Hello", target="Hallo", **contexts("b", "c|d")),
    ),
]


@pytest.mark.parametrize("batch_size", [1, 5000])
@pytest.mark.parametrize("pair", DISTINCT_PAIRS, ids=["case", "directive", "msgctxt", "pipe"])
def test_units_the_old_identity_merged_stay_apart(memory, pair, batch_size, tmp_path):
    memory.setup_sync(False)
    first, second = pair
    if "%" in first.source:  # through the PO reader, which projects the directives
        po = tmp_path / "de.po"
        po.write_text(
            'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
            + "".join(f'#, c-format\nmsgid "{u.source}"\nmsgstr "{u.target}"\n\n' for u in pair),
            encoding="utf-8",
        )
        doc = import_po(str(po))
    else:
        doc = BaseStructure(
            source_locale="en", target_locale="de", data={"k1": first, "k2": second}
        )
    memory.load_sync(doc, progress=False, batch_size=batch_size)
    back = memory.to_document_sync(
        source_locale=doc.source_locale, target_locale=doc.target_locale or ""
    )
    assert sorted(back.data) == sorted(doc.data)
    for key, data in doc.data.items():
        assert memory.unit_sync(key).source == data.source
        if data.tags:  # the stored placeholder resolves to the unit's own directive
            (code,) = back.data[key].tags.source_tag_map.values()
            (wanted,) = data.tags.source_tag_map.values()
            assert code.original_text == wanted.original_text


def restore_version_2(dsn, layout):
    """Builds the memory that the previous schema's code made (dumped from it): the units of
    memory_v2.po loaded by that code, and three units with neighbours."""
    dump = (DATA / f"memory_v2_{layout}.sql").read_text(encoding="utf-8")
    with psycopg.connect(dsn, autocommit=True) as conn:
        conn.execute(dump)


def v2_documents():
    po = import_po(str(DATA / "memory_v2.po"))
    neighbours = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={
            "k1": Data(source="Hello", target="Hallo", **contexts("b|c", "d")),
            "k2": Data(source="Hello", target="Hallo", **contexts("b", "c|d")),
            "k3": Data(source="Open", target=None),
        },
    )
    return po, neighbours


@pytest.mark.parametrize("layout", ["partitioned", "flat"])
def test_a_version_2_memory_is_migrated_in_place(memory, sql, fresh_dsn, layout):
    restore_version_2(fresh_dsn, layout)
    before = sql("SELECT id, unit_key, usage_count FROM translation_units ORDER BY id")
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [("2",)]
    memory.setup_sync(layout == "partitioned")
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
        (str(schema.CURRENT_VERSION),)
    ]
    # Every stored row is kept as it was.
    assert sql("SELECT id, unit_key, usage_count FROM translation_units ORDER BY id") == before
    types = dict(
        sql(
            "SELECT column_name, data_type FROM information_schema.columns"
            " WHERE table_name IN ('translation_units', 'unit_tags')"
            " AND column_name IN ('usage_count', 'plural_count', 'tag_order', 'position')"
        )
    )
    assert set(types.values()) == {"bigint"}
    ((definition,),) = sql("SELECT indexdef FROM pg_indexes WHERE indexname = 'idx_tu_match_ice'")
    # The in-context index leads with the context's hash now, not with the match text's.
    assert "btree (md5(source_match_text)," not in definition and "lower(next_source)" in definition

    # Loading the same documents again finds each migrated row under its recomputed identity
    # (it is merged, not doubled); the units the old identity had merged get rows of their own.
    po, neighbours = v2_documents()
    for doc in (po, neighbours):
        memory.load_sync(doc, progress=False)
        back = memory.to_document_sync(
            source_locale=doc.source_locale, target_locale=doc.target_locale
        )
        assert sorted(back.data) == sorted(doc.data)
        for key, data in doc.data.items():
            assert back.data[key].source == data.source and back.data[key].target == data.target
    merged_again = dict(sql("SELECT id, usage_count FROM translation_units"))
    for row_id, _, usage in before:
        assert merged_again[row_id] == usage + 1
    # What the old identity merged cannot be told apart in the stored rows: the second unit of
    # each pair comes back only by loading it again (both forms of "%u byte", the second
    # "Mar", "EB", and k2).
    assert len(merged_again) == len(before) + 5


def test_a_multi_target_document_keeps_every_target_of_every_unit(memory, corpus):
    """The French, Polish and Russian catalogues joined into one document of three targets per
    unit ("Eb" and "EB" among them) read back with every target of every unit."""
    from collections import Counter

    from pavix.data.structure import TargetData

    catalogues = {
        locale: import_po(str(corpus / "po" / f"glib20.{locale}.po"))
        for locale in ("fr", "pl", "ru")
    }
    first = catalogues["fr"]
    data = {}
    for key, unit in first.data.items():
        same = [c.data.get(key) for c in catalogues.values()]
        if any(u is None or u.source != unit.source or u.target is None for u in same):
            continue
        joined = dataclasses.replace(unit, target=None, targets={})
        joined.targets = {
            locale: TargetData(text=u.target, status=u.status)
            for locale, u in zip(catalogues, same, strict=True)
        }
        data[key] = joined
    doc = BaseStructure(
        source_locale=first.source_locale,
        target_locale=None,
        data=data,
        target_locales=tuple(catalogues),
    )
    assert {"Eb", "EB"} <= {u.source for u in data.values()} and len(data) > 1000
    memory.setup_sync()
    memory.load_sync(doc, progress=False)
    back = memory.to_multilingual_document_sync(source_locale=doc.source_locale)

    def contents(units):
        return Counter(
            (u.source, tuple(sorted((loc, t.text) for loc, t in u.targets.items()))) for u in units
        )

    assert contents(back.data.values()) == contents(data.values())


def restore_version_3(dsn, layout):
    """Builds the memory that the schema-3 code made (dumped from it) of memory_v3.po: untranslated
    units with comments and placeholders, a plural, the same source in and out of a context."""
    dump = (DATA / f"memory_v3_{layout}.sql").read_text(encoding="utf-8")
    with psycopg.connect(dsn, autocommit=True) as conn:
        conn.execute(dump)


# Copies of every untranslated row under the same key, as two loads at once stored them with
# the schema-3 code: "Ready"'s copy was written last, every other copy first. Each copy has a
# comment of its own and a higher usage count; one more copy of "Ready" under another key is
# another unit.
_STORED_COLUMNS = (
    "unit_key, source_text, source_match_text, placeholder_signature, placeholder_index_version,"
    " target_text, source_locale, target_locale, status, previous_source, next_source,"
    " source_code_identity, project, domain, plural_variant, plural_count, plural_category,"
    " extensions"
)
DUPLICATE_UNTRANSLATED = f"""
WITH copies AS (
    INSERT INTO translation_units (id, {_STORED_COLUMNS}, usage_count, created_at, updated_at)
    SELECT gen_random_uuid(), {_STORED_COLUMNS}, usage_count + 3,
        created_at - interval '1 day',
        updated_at + CASE WHEN unit_key = 'Ready' THEN interval '1 hour' ELSE interval '-1 hour' END
    FROM translation_units WHERE target_text IS NULL
    RETURNING id, source_locale, unit_key
)
INSERT INTO unit_comments (unit_id, source_locale, context)
SELECT id, source_locale, 'the copy of ' || unit_key FROM copies
"""
ANOTHER_KEY = f"""
INSERT INTO translation_units (id, {_STORED_COLUMNS})
SELECT gen_random_uuid(), {_STORED_COLUMNS.replace("unit_key,", "'Ready again',", 1)}
FROM translation_units WHERE unit_key = 'Ready' LIMIT 1
"""
ROWS_PER_KEY = """
SELECT unit_key, count(*) FROM translation_units
GROUP BY unit_key, source_locale, target_locale, context_hash, target_hash ORDER BY unit_key
"""
KEPT = """
SELECT unit.unit_key, unit.id::text, unit.usage_count, unit.created_at,
    array_agg(comment.context ORDER BY comment.context) FILTER (WHERE comment.context IS NOT NULL)
FROM translation_units AS unit
LEFT JOIN unit_comments AS comment
    ON comment.unit_id = unit.id AND comment.source_locale = unit.source_locale
WHERE unit.target_text IS NULL
GROUP BY unit.unit_key, unit.id, unit.usage_count, unit.created_at ORDER BY unit.unit_key, unit.id
"""


@pytest.mark.parametrize("layout", ["partitioned", "flat"])
def test_a_version_3_memory_with_doubled_untranslated_rows_keeps_one_of_each(
    memory, sql, fresh_dsn, layout
):
    restore_version_3(fresh_dsn, layout)
    originals = {key: (row_id, usage, created) for key, row_id, usage, created, _ in sql(KEPT)}
    sql(DUPLICATE_UNTRANSLATED)
    sql(ANOTHER_KEY)
    before = dict(sql(ROWS_PER_KEY))
    untranslated = {"%d file", "%d file[1]", "Copying %s to %s", "Ready", "po-2"}
    assert set(originals) == untranslated
    assert before == {**dict.fromkeys(untranslated, 2), "Open": 1, "Ready again": 1}
    newest_of_ready = sql(
        "SELECT id::text FROM translation_units WHERE unit_key = 'Ready'"
        " ORDER BY updated_at DESC LIMIT 1"
    )[0][0]
    rows = sql("SELECT count(*) FROM translation_units")[0][0]
    once = {**dict.fromkeys(untranslated, 1), "Open": 1, "Ready again": 1}

    memory.setup_sync(layout == "partitioned")
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
        (str(schema.CURRENT_VERSION),)
    ]
    assert dict(sql(ROWS_PER_KEY)) == once
    assert sql("SELECT count(*) FROM translation_units")[0][0] == rows - len(untranslated)
    for key, row_id, usage, created, comments in sql(KEPT):
        if key == "Ready again":
            continue
        first_id, first_usage, first_created = originals[key]
        # The row written last stays, with its own comments (the other's went with it), the
        # highest usage count and the earliest creation time of the two.
        assert row_id == (newest_of_ready if key == "Ready" else first_id)
        copy = [f"the copy of {key}"]
        assert (comments or []) == copy if key == "Ready" else copy[0] not in (comments or [])
        assert (usage, created) == (first_usage + 3, first_created - datetime.timedelta(days=1))
    # Their children are consistent: no comment, tag or part of a removed row is left.
    for table in ("unit_tags", "segment_parts", "unit_comments"):
        assert sql(
            f"SELECT count(*) FROM {table} AS child WHERE NOT EXISTS (SELECT FROM"
            " translation_units AS unit WHERE unit.id = child.unit_id"
            " AND unit.source_locale = child.source_locale)"
        ) == [(0,)]

    # Loading the catalogue again merges into the kept rows: no new row.
    memory.load_sync(import_po(str(DATA / "memory_v3.po"), "en", "de"), progress=False)
    assert dict(sql(ROWS_PER_KEY)) == once
