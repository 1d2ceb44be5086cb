"""A stored translation one of whose placeholders has no argument in its source is carried over
to no query: the load records whether each translation maps to its source, and a match reads
such rows only on the first page of a fuzzy tier (past it they could only have filled its
reserve of results that cannot be applied). Every match, through the trigram index, a scan of
a dense scope or a batch's listing, gives what it gives when the memory has recorded nothing,
and a memory not yet migrated is read as before."""

import itertools

import pytest
from tm_documents import document

from pavix.db import queries
from pavix.db.search import fuzzy_reads
from pavix.db.tables import schema

EN_DE = {"source_locale": "en", "target_locale": "de"}

# (source, translation, what the load records): whether every placeholder of the translation
# takes an argument of its source, of its kind; none without a translation or in token form.
MAPS = [
    ("{count} files", "{anzahl} Dateien", False),
    ("{count} files", "{count} Dateien", True),
    ("{a} and {b}", "{b}", True),
    ("Plain", "with {x}", False),
    ("Plain", "Schlicht", True),
    ("%d files", "%d Dateien", True),
    ("%d files", "%s Dateien", False),
    ("%1$s of %2$s", "%2$s von %1$s", True),
    ("%d files in %s", "%s: %d Dateien", False),
    ("%Y-%m-%d", "%d.%m.%Y", True),
    ("Untranslated", None, None),
    ("{PAVIX_P1} files", "{PAVIX_P1} Dateien", None),
]


def recorded(sql):
    rows = sql(
        "SELECT unit_key, target_maps_to_source FROM translation_units"
        " WHERE source_locale = 'en' ORDER BY unit_key"
    )
    return [flag for _, flag in rows]


def test_a_load_records_whether_each_translation_maps_to_its_source(memory, sql):
    cases = document([(f"k{i:02}", source, target) for i, (source, target, _) in enumerate(MAPS)])
    memory.setup_sync()
    memory.load_sync(cases, progress=False)  # straight into a new locale
    assert recorded(sql) == [flag for _, _, flag in MAPS]
    # What no query takes is never applied: asked with its own source, or another's names.
    for (source, _, flag), key in zip(MAPS, cases.data, strict=True):
        if flag is False:
            for query in (source, source.replace("{count}", "{n}")):
                found = memory.match_sync(source=query, limit=50, threshold=0.0, **EN_DE)
                assert not any(r.can_apply for r in found if r.unit_id == key), query
    # A row stored before (its record unknown) is recorded as a load meets it.
    sql("UPDATE translation_units SET target_maps_to_source = NULL")
    memory.load_sync(cases, progress=False)
    assert recorded(sql) == [flag for _, _, flag in MAPS]


WORDS = "alpha bravo charlie delta echo foxtrot golf hotel india juliet".split()
SOURCE = "Copied {{count}} files to {{folder}} with {}"


def words(count):
    return [
        " ".join(picked) for picked in itertools.islice(itertools.product(WORDS, repeat=3), count)
    ]


@pytest.fixture
def unusable_memory(memory):
    """600 near-identical sources whose translations name an argument the source lacks, one
    most similar to the first query whose translation applies (on its first page), and three
    less similar to both whose translations apply (past it)."""
    units = [
        (f"n{i:03}", SOURCE.format(text), f"{{anzahl}} Dateien nach {{folder}}, {text}")
        for i, text in enumerate(words(600))
    ]
    units += [
        (
            f"a{i}",
            SOURCE.format(f"{text} kilo lima mike"),
            f"{{count}} Dateien nach {{folder}}, {text}",
        )
        for i, text in enumerate(["x", "y", "z"])
    ]
    units.append(("top", SOURCE.format("alpha bravo zulu"), "{count} Dateien nach {folder}"))
    memory.setup_sync()
    memory.load_sync(document(units), progress=False)
    return memory


APPLYING = {"top", "a0", "a1", "a2"}
QUERIES = [
    {"source": "Copied {n} files to {dir} with alpha bravo", **EN_DE},
    {"source": "Copied {count} files to {folder} with golf hotel", **EN_DE},
]
# How a fuzzy tier is read, and the statements that read the rest of it.
ROADS = {
    "trigram index": (
        lambda memory, options: [memory.match_sync(**query, **options) for query in QUERIES],
        {queries.FUZZY_REST_MATCH_QUERY},
    ),
    "scan of the dense scope": (
        lambda memory, options: [memory.match_sync(**query, **options) for query in QUERIES],
        {queries.DENSE_FUZZY_REST_MATCH_QUERY},
    ),
    "listing of a batch": (
        lambda memory, options: memory.match_batch_sync(QUERIES, progress=False, **options),
        {queries.FETCH_FUZZY_REST_ROWS_QUERY},
    ),
}


@pytest.mark.parametrize("road", ROADS.values(), ids=ROADS)
@pytest.mark.parametrize("limit", [5, 600])
def test_a_match_reads_past_its_first_page_only_rows_that_may_apply(
    unusable_memory, sql, fetched, monkeypatch, road, limit
):
    match, rest_statements = road
    if rest_statements == {queries.FUZZY_REST_MATCH_QUERY}:
        monkeypatch.setattr(fuzzy_reads, "SCAN_ROWS_PER_SIMILARITY", 1e-9)
    options = {"limit": limit, "threshold": 0.3}
    found = match(unusable_memory, options)
    rest = [
        [row.unit_key for row in rows]
        for statement, rows in fetched
        if statement in rest_statements
    ]
    if limit == 5:
        # The queries read the rest of their tiers (a batch's listing in one read), and met
        # there only the rows that apply.
        assert rest and all(set(keys) <= APPLYING for keys in rest), rest
        assert set(itertools.chain(*rest)) >= {"a0", "a1", "a2"}
        applied = [{r.unit_id for r in results if r.can_apply} for results in found]
        assert applied == [APPLYING, {"a0", "a1", "a2"} | ({"top"} & applied[1])]
    else:
        # A first page shorter than the limit: every row counts, the rest is read whole.
        assert rest == []
        assert all(len(results) == limit for results in found)
    # Each unit once, and what the same memory gives when it has recorded nothing.
    assert all(len({r.unit_id for r in results}) == len(results) for results in found)
    sql("UPDATE translation_units SET target_maps_to_source = NULL")
    assert match(unusable_memory, options) == found


def test_a_memory_not_yet_migrated_is_read_without_the_record(unusable_memory, sql):
    """A reader on a memory of version 5 (another process migrates it later) reads the rest
    of a tier with the statements every version takes."""
    found = [unusable_memory.match_sync(**query, limit=5, threshold=0.3) for query in QUERIES]
    sql("ALTER TABLE translation_units DROP COLUMN target_maps_to_source")
    sql("UPDATE _pavix_meta SET value = '5' WHERE key = 'schema_version'")
    before = [unusable_memory.match_sync(**query, limit=5, threshold=0.3) for query in QUERIES]
    assert before == found
    unusable_memory.setup_sync()
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
        (str(schema.CURRENT_VERSION),)
    ]
    # Migrated, the rows stored before are unknown: read as before until a load meets them.
    assert set(recorded(sql)) == {None}
    assert [unusable_memory.match_sync(**query, limit=5, threshold=0.3) for query in QUERIES] == (
        found
    )
