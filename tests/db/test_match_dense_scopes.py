"""A batch's results are its inputs' results matched one by one, whichever way each fuzzy tier
is read: through the trigram index, by a scan of a dense scope, or scored from one listing of
the scope's trigrams; the listing's scores are the server's own similarity()."""

import itertools

import polib
import pytest
from pavix.pavixcore import db as native
from tm_documents import document

from pavix.db import queries
from pavix.db.search import fuzzy_reads, matching_search, search_stages
from pavix.importers import import_po

EN_DE = {"source_locale": "en", "target_locale": "de"}
WORDS = "alpha bravo charlie delta echo foxtrot golf hotel".split()


def near_identical(count):
    """Sources that differ only in their last words, each with its translation."""
    pairs = itertools.product(WORDS, repeat=3)
    return [(" ".join(words), i) for i, words in zip(range(count), pairs, strict=False)]


@pytest.fixture
def reads(monkeypatch):
    """Each statement the matches sent, in order."""
    sent = []
    original = search_stages.send_reads

    async def noted(conn, requests):
        sent.extend(read.statement for read in requests)
        return await original(conn, requests)

    monkeypatch.setattr(search_stages, "send_reads", noted)
    return sent


@pytest.fixture
def dense_memory(memory, tmp_path):
    """300 near-identical sources per form: brace placeholders stored as written, the same
    read from a catalogue (stored in token form), printf ones and plain ones; a few with a
    translation no query can take."""
    written = []
    for words, i in near_identical(300):
        written.append((f"b{i}", f"Copied {{count}} files to {{folder}} with {words}",
                        f"{{count}} Dateien nach {{folder}} kopiert, {words}"))  # fmt: skip
        written.append((f"p{i}", f"Copied %d files to %s with {words}",
                        f"%d Dateien nach %s kopiert, {words}"))  # fmt: skip
        target = f"Dateien kopiert, {words}" if i % 7 else f"{{anzahl}} kopiert, {words}"
        written.append((f"n{i}", f"Copied the files with {words}", target))
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    for words, i in near_identical(300):
        catalogue.append(
            polib.POEntry(
                msgid=f"Moved {{count}} files to {{folder}} with {words}",
                msgstr=f"{{count}} Dateien nach {{folder}} verschoben, {words}",
                flags=["python-brace-format"],
                msgctxt=f"c{i}",
            )
        )
    path = tmp_path / "projected.po"
    catalogue.save(str(path))
    memory.setup_sync()
    memory.load_sync(import_po(str(path), "en"), progress=False)
    memory.load_sync(document(written), progress=False)
    return memory


# Near misses of every kind of stored source, an exact source, one in its context, and texts
# the memory holds nothing like.
INPUTS = [
    {"source": "Copied {n} files to {dir} with alpha zulu", **EN_DE},
    {"source": "Copied {count} files to {folder} with bravo bravo zulu", **EN_DE},
    {"source": "Moved {count} files to {folder} with echo echo zulu", **EN_DE},
    {"source": "Moved {n} files to {dir} with golf", **EN_DE},
    {"source": "Copied %d files to %s with delta zulu", **EN_DE},
    {"source": "Copied the files with charlie yankee", **EN_DE},
    {"source": "Copied the files with alpha alpha alpha", **EN_DE},
    {"source": "Copied the files with alpha alpha bravo", "previous_source": "x", **EN_DE},
    {"source": "Nothing like any stored source at all", **EN_DE},
    {"source": "", **EN_DE},
    {"source": "Copied the files with alpha zulu", "source_locale": "en", "target_locale": "fr"},
]


def one_by_one(memory, inputs, **options):
    return [memory.match_sync(**item, **options) for item in inputs]


@pytest.mark.parametrize(
    "limit, threshold",
    [(5, 0.5), (1, 0.3), (30, 0.7), (3, 0.0)],
)
def test_a_batch_equals_its_inputs_matched_one_by_one(dense_memory, reads, limit, threshold):
    """Every input's results, in a batch whose dense scopes are listed, are those it gets
    matched alone (where each reads the server's scan); limit 30 reads each tier past its
    first page, and threshold 0.0 takes every stored row of the pair."""
    batch = dense_memory.match_batch_sync(INPUTS, limit=limit, threshold=threshold, progress=False)
    listings = reads.count(queries.LIST_SCOPE_TRIGRAMS_QUERY)
    reads.clear()
    alone = one_by_one(dense_memory, INPUTS, limit=limit, threshold=threshold)
    assert queries.LIST_SCOPE_TRIGRAMS_QUERY not in reads
    if threshold <= 0.3:
        # The scopes of the brace sources (both forms) and of the plain ones.
        assert listings == 2
        assert queries.DENSE_FUZZY_MATCH_QUERY in reads
    assert batch == alone
    assert sum(len(found) for found in batch) >= 8


def test_the_scan_of_a_dense_scope_gives_the_index_results(dense_memory, reads, monkeypatch):
    """Matched alone through the trigram index (no scope dense), a query gets what the scan of
    its dense scope gives it: the fuzzy rows, their scores and their order."""
    scanned = one_by_one(dense_memory, INPUTS, limit=30, threshold=0.4)
    assert queries.DENSE_FUZZY_MATCH_QUERY in reads
    monkeypatch.setattr(fuzzy_reads, "SCAN_ROWS_PER_SIMILARITY", 1e-9)
    reads.clear()
    indexed = one_by_one(dense_memory, INPUTS, limit=30, threshold=0.4)
    assert queries.DENSE_FUZZY_MATCH_QUERY not in reads
    assert queries.FUZZY_MATCH_QUERY in reads
    assert scanned == indexed
    assert any(result.kind == "fuzzy" for found in scanned for result in found)


@pytest.mark.parametrize(
    "setting, value, fuzzy_statement",
    [
        (None, None, queries.DENSE_FUZZY_MATCH_QUERY),
        # A table smaller than the bound takes the index, however similar its rows.
        ("MIN_DENSE_ROWS", 10_000, queries.FUZZY_MATCH_QUERY),
        # A scan whose plain conditions cost as much as a thousand similarities a row.
        ("SCAN_ROWS_PER_SIMILARITY", 0.001, queries.FUZZY_MATCH_QUERY),
    ],
)
@pytest.mark.parametrize(
    "target_locale",
    # The scope holds a quarter of the rows the query is similar to; it holds none of them,
    # and the scan passes them by their plain conditions where the index would score them.
    ["de", "fr"],
)
def test_a_query_reads_its_scope_by_its_density(dense_memory, reads, monkeypatch, setting, value,
                                                fuzzy_statement, target_locale):  # fmt: skip
    if setting:
        monkeypatch.setattr(fuzzy_reads, setting, value)
    dense_memory.match_sync(source="Copied the files with bravo zulu", source_locale="en",
                            target_locale=target_locale, threshold=0.3)  # fmt: skip
    fuzzy = [s for s in reads if s in (queries.DENSE_FUZZY_MATCH_QUERY, queries.FUZZY_MATCH_QUERY)]
    assert fuzzy == [fuzzy_statement]


def test_a_sparse_query_takes_the_index(dense_memory, reads):
    """A query the statistics find similar to a few stored texts only."""
    dense_memory.match_sync(source="Copied the files with alpha alpha alpha", threshold=0.95,
                            **EN_DE)  # fmt: skip
    assert queries.FUZZY_MATCH_QUERY in reads
    assert queries.DENSE_FUZZY_MATCH_QUERY not in reads


def test_a_scope_larger_than_the_listing_bound_is_read_by_each_query(
    dense_memory, reads, monkeypatch
):
    monkeypatch.setattr(fuzzy_reads, "MAX_LISTED_ROWS", 250)
    batch = dense_memory.match_batch_sync(INPUTS, progress=False)
    assert queries.LIST_SCOPE_TRIGRAMS_QUERY not in reads
    assert batch == one_by_one(dense_memory, INPUTS)


@pytest.mark.parametrize("inputs, shares", [(5, 3), (4, 2), (1, 1), (0, 0)])
def test_a_batch_borrows_a_connection_per_share(loaded_few, monkeypatch, inputs, shares):
    """Between shares the connection goes back to the pool, so other callers are served
    while a long batch runs."""
    monkeypatch.setattr(matching_search, "BATCH_SHARE", 2)
    reader = loaded_few._pools.reader
    borrowed = []
    original = reader.getconn

    def counting(*args, **kwargs):
        borrowed.append(1)
        return original(*args, **kwargs)

    reader.getconn = counting
    try:
        found = loaded_few.match_batch_sync([{"source": "Save", **EN_DE}] * inputs, progress=False)
    finally:
        reader.getconn = original
    assert [[r.unit_id for r in results] for results in found] == [["k"]] * inputs
    assert len(borrowed) == shares


@pytest.fixture
def loaded_few(memory):
    memory.setup_sync()
    memory.load_sync(document([("k", "Save", "Speichern")]), progress=False)
    return memory


# Texts whose trigrams the server reads by its locale: letters beyond ASCII, scripts without
# spaces, digits, punctuation alone, a long text, a letter alone.
TEXTS = [
    "Datei öffnen und schließen",
    "Größe ändern",
    "ファイルを開く",
    "ファイルを閉じる",
    "Привет мир",
    "Привет, мир!",
    "Version 2.10.4 (build 7)",
    "... --- ...",
    "a",
    "" + "word " * 200,
    "Ĳ ǅ ǈ ẞ ﬁle",
]


def test_listed_scores_are_the_servers_similarity(memory, fresh_dsn):
    """Each stored row's score against each query, as the listing gives it, against the
    server's similarity() of the same texts."""
    import psycopg

    from pavix.db.search.matching import canonical_match_text

    memory.setup_sync()
    memory.load_sync(document([(f"k{i}", text, "x") for i, text in enumerate(TEXTS)]),
                     progress=False)  # fmt: skip
    queries_texts = [canonical_match_text(text).text for text in TEXTS + ["ファイル", "datei"]]
    with psycopg.connect(fresh_dsn) as conn:
        listing = conn.execute(
            queries.LIST_SCOPE_TRIGRAMS_QUERY,
            ([], canonical_match_text("x").signature, "en", "de"),
            binary=True,
        ).fetchone()[0]
        trigrams = [row[0] for row in conn.execute(queries.QUERY_TRIGRAMS_QUERY, (queries_texts,))]
        scope = native.TrigramListing(listing)
        assert len(scope) == len(TEXTS)
        for text, joined in zip(queries_texts, trigrams, strict=True):
            listed = dict(scope.rank(joined, 0, 0.0, False).take(0, None))
            server = dict(
                conn.execute(
                    "SELECT id::text, similarity(source_match_text, %s)::float8"
                    " FROM translation_units",
                    (text,),
                ).fetchall()
            )
            assert listed == server, text


@pytest.mark.parametrize(
    "stored_rows, found, similar, scope_part, dense",
    [
        # Similarities the index computes (each row it finds, then each similar row of the
        # scope) against the scan's (each row of the scope, one per 50 other rows):
        (80_000, 1.0, 1.0, 1.0, True),  # 160,000 against 81,600
        (1_000_000, 0.0002, 0.0001, 1.0, False),  # 300 against 1,020,000
        (10_000, 0.4, 0.4, 0.5, True),  # 8,000 against 5,200: the scope holds the neighbours
        (10_000, 0.2, 0.2, 0.5, False),  # 4,000 against 5,200
        (80_000, 0.5, 0.0, 0.0, True),  # 40,000 against 1,600: rows of other scopes found
        (80_000, 1.0, 0.0, 0.5, True),  # 80,000 against 41,600: every row found, none similar
        (80_000, 1.0, 0.0, 1.0, False),  # 80,000 against 81,600
        (499, 1.0, 1.0, 1.0, False),  # a table too small to matter
    ],
)
def test_the_cheaper_read_of_a_scope(stored_rows, found, similar, scope_part, dense):
    read = search_stages.FuzzyRead("text", "v1|", "en", "de", 0.5, False, 21)
    reads = fuzzy_reads.FuzzyReads()
    reads.first_reads([read])
    reads.take_first_reads([[(1, stored_rows, found, similar, scope_part)]])
    assert reads._dense(read) is dense


@pytest.mark.parametrize(
    "text",
    [
        "Copied the files with bravo zulu",
        "Copied %d files to %s with delta",
        # Brace tokens: the trigrams of most printf rows too.
        "Copied {count} files to {folder} with delta",
        "Nothing like any stored source at all",
    ],
)
def test_the_statistics_estimate_the_rows_found_and_similar(dense_memory, fresh_dsn, text):
    """The estimates against the rows themselves: those holding the threshold's part of the
    query's trigrams (which the index finds), those similar to it, those of its scope."""
    import psycopg

    from pavix.db.search.matching import canonical_match_text
    from pavix.db.tables import schema

    query, signature = canonical_match_text(text).text, canonical_match_text(text).signature
    with psycopg.connect(fresh_dsn) as conn:
        conn.execute("SELECT set_config('pg_trgm.similarity_threshold', '0.5', true)")
        ((_, stored, found, similar, part),) = conn.execute(
            queries.SIMILAR_SHARE_QUERY,
            (schema.partition_name_for_locale("en"), [query], [signature], ["de"]),
        ).fetchall()
        rows, truly_found, truly_similar, in_scope = conn.execute(
            """SELECT count(*),
                avg((cardinality(ARRAY(SELECT unnest(show_trgm(source_match_text))
                    INTERSECT SELECT unnest(show_trgm(%(q)s))))
                    >= 0.5 * cardinality(show_trgm(%(q)s)))::integer),
                avg((source_match_text %% %(q)s)::integer),
                avg((placeholder_signature = %(s)s)::integer)
            FROM translation_units""",
            {"q": query, "s": signature},
        ).fetchone()
    assert stored == rows
    assert found == pytest.approx(float(truly_found), abs=0.1)
    assert similar == pytest.approx(float(truly_similar), abs=0.1)
    assert part == pytest.approx(float(in_scope), abs=0.01)
