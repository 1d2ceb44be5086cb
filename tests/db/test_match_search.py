"""Matching against a stored memory: tiers, ranking, reform, tags, thresholds, limits, paging,
batches; checked against the server's own similarity() and a short psycopg reference."""

import hashlib
import math
import re
import struct
import uuid

import psycopg
import pytest
from matching.match_reference import reference_applies
from tm_documents import document, unit

from pavix.data.structure import Tags
from pavix.data.tag_types import TieData, TieType
from pavix.db.connection import connect_sync
from pavix.db.search.matching import canonical_match_text
from pavix.importers import import_po
from pavix.placeholders import reform

EN_DE = {"source_locale": "en", "target_locale": "de"}


@pytest.fixture
def loaded(memory):
    """A memory holding `units` (key, source, target or Data), returned for matching."""

    def load(units, source_locale="en", target_locale="de"):
        memory.load_sync(document(units, source_locale, target_locale), progress=False)
        return memory

    memory.setup_sync()
    return load


def brief(results):
    return [(r.unit_id, r.kind, r.score, r.translation, r.can_apply) for r in results]


# ---- a short reference: the tiers' SQL through psycopg, classified in Python ----------------

_COLUMNS = "unit_key, source_text, target_text, previous_source, next_source"
_COMMON = """placeholder_signature = %(sig)s AND source_locale = %(sl)s
    AND target_locale = %(tl)s AND target_text IS NOT NULL"""
_SAME = "md5(source_match_text) = md5(%(text)s) AND source_match_text = %(text)s"
_CONTEXT = "lower(previous_source) = lower(%(prev)s) AND lower(next_source) = lower(%(next)s)"
# Equal scores: the source as the query wrote it first, then the more used, the more recently
# updated, then key, source, translation and neighbours byte by byte (the same in every run).
_TIE = ", ".join(
    f'{column} COLLATE "C" DESC'
    for column in ("unit_key", "source_text", "target_text", "previous_source", "next_source")
)
_KEYSET = f"""ORDER BY (source_text = %(source)s) DESC, usage_count DESC, updated_at DESC,
    {_TIE}"""


def reference(dsn, source, source_locale, target_locale, prev="", nxt="", limit=5, threshold=0.5):
    key = canonical_match_text(source)
    real = struct.unpack("f", struct.pack("f", threshold))[0]
    args = {
        "text": key.text,
        "sig": key.signature,
        "sl": source_locale,
        "tl": target_locale,
        "prev": prev,
        "next": nxt,
        "threshold": real,
        "source": source,
    }
    context = bool(prev or nxt)
    tiers = []
    with psycopg.connect(dsn) as conn:
        conn.execute("SELECT set_config('pg_trgm.similarity_threshold', %s, true)", (repr(real),))
        if context:
            tiers.append(
                (
                    "ice",
                    conn.execute(
                        f"SELECT {_COLUMNS}, 1.0 FROM translation_units"
                        f" WHERE {_SAME} AND {_CONTEXT}"
                        f" AND {_COMMON} {_KEYSET}",
                        args,
                    ).fetchall(),
                )
            )
        exclude = f"AND NOT ({_CONTEXT})" if context else ""
        tiers.append(
            (
                "exact",
                conn.execute(
                    f"SELECT {_COLUMNS}, 1.0 FROM translation_units WHERE {_SAME} {exclude}"
                    f" AND {_COMMON} {_KEYSET}",
                    args,
                ).fetchall(),
            )
        )
        tiers.append(
            (
                "fuzzy",
                conn.execute(
                    f"SELECT {_COLUMNS}, similarity(source_match_text, %(text)s)::float8 AS s"
                    f" FROM translation_units WHERE source_match_text %% %(text)s AND NOT ({_SAME})"
                    f" AND similarity(source_match_text, %(text)s) >= %(threshold)s::real"
                    f" AND {_COMMON} ORDER BY s DESC, usage_count DESC, updated_at DESC, {_TIE}",
                    args,
                ).fetchall(),
            )
        )
    found = []
    for kind, rows in tiers:
        for unit_key, row_source, target, *_, score in rows:
            try:
                translation = reform(row_source, target, source).text
            except ValueError:
                translation = None
            applies = reference_applies(translation, source)
            found.append((unit_key, kind, float(score), translation, applies))
    applicable = [f for f in found if f[4]][:limit]
    others = sorted((f for f in found if not f[4]), key=lambda f: -f[2])
    return (applicable + others)[:limit]


# ---- the corpus, several locale pairs --------------------------------------------------------


@pytest.fixture
def corpus_memory(memory, corpus):
    memory.setup_sync()
    for name in ("glib20.fr.po", "glib20.ja.po", "glib20.pl.po"):
        memory.load_sync(import_po(str(corpus / "po" / name)), progress=False)
    return memory


def unique_sources(sql, count):
    """Stored translations whose match key is unique within their locale pair."""
    return sql(
        """SELECT min(unit_key), min(source_text), min(target_text), source_locale, target_locale
        FROM translation_units WHERE target_text IS NOT NULL AND target_text <> ''
        GROUP BY source_match_text, placeholder_signature, source_locale, target_locale
        HAVING count(*) = 1 ORDER BY 1, 5 LIMIT %s""",
        (count,),
    )


def test_every_exact_source_finds_its_translation_first(corpus_memory, sql):
    stored = unique_sources(sql, 600)
    assert len({row[4] for row in stored}) == 3
    inputs = [{"source": s, "source_locale": sl, "target_locale": tl} for _, s, _, sl, tl in stored]
    results = corpus_memory.match_batch_sync(inputs, progress=False)
    for (key, _, target, _, _), found in zip(stored, results, strict=True):
        assert (found[0].unit_id, found[0].kind, found[0].score) == (key, "exact", 1.0)
        assert found[0].translation == target and found[0].can_apply


def test_corpus_results_equal_the_reference_and_the_batch_modes_agree(
    corpus_memory, sql, fresh_dsn
):
    stored = unique_sources(sql, 60)
    queries = []
    for index, (_, source, _, sl, tl) in enumerate(stored):
        # Exact, near-miss and reworded sources, a few with context.
        text = [source, source[:-2] + "zz", "the " + source][index % 3]
        queries.append(
            {
                "source": text,
                "source_locale": sl,
                "target_locale": tl,
                "previous_source": "Before" if index % 5 == 0 else "",
            }
        )
    piped = corpus_memory.match_batch_sync(queries, limit=4, threshold=0.4, progress=False)
    plain_handle = connect_sync(fresh_dsn, min_size=1, pipeline=False)
    try:
        plain = plain_handle.match_batch_sync(iter(queries), limit=4, threshold=0.4, progress=False)
    finally:
        plain_handle.close_sync()
    assert piped == plain
    assert sum(len(found) for found in piped) > len(queries)
    for query, found in zip(queries, piped, strict=True):
        expected = reference(
            fresh_dsn,
            query["source"],
            query["source_locale"],
            query["target_locale"],
            query["previous_source"],
            "",
            4,
            0.4,
        )
        assert brief(found) == expected


# ---- tiers, ranking and reform -----------------------------------------------------------------


def test_in_context_ranks_above_exact(loaded, sql):
    memory = loaded(
        [
            ("plain", unit("Open", "Öffnen")),
            ("menu", unit("Open", "Öffnen…")),
        ]
    )
    sql(
        "UPDATE translation_units SET previous_source = 'File', usage_count = 0"
        " WHERE unit_key = 'menu'"
    )
    sql("UPDATE translation_units SET usage_count = 9 WHERE unit_key = 'plain'")
    without = memory.match_sync(source="open", **EN_DE)
    assert [r.unit_id for r in without] == ["plain", "menu"]
    exact = memory.match_sync(source="open", previous_source="file", **EN_DE)
    assert [(r.unit_id, r.kind, r.previous_equal) for r in exact] == [
        ("menu", "ice", True),
        ("plain", "exact", False),
    ]
    # The server's tier compares lower-cased contexts, so "  FILE " leaves the row to the exact
    # tier, where the classification's normal form still finds it in context, and ranks it
    # first.
    spaced = memory.match_sync(source="open", previous_source="  FILE ", **EN_DE)
    assert [(r.unit_id, r.kind) for r in spaced] == [("menu", "ice"), ("plain", "exact")]


def test_fuzzy_scores_are_the_servers_similarity(loaded, sql):
    memory = loaded(
        [
            ("a", "Open the file", "Datei öffnen"),
            ("b", "Open the files now", "Dateien jetzt öffnen"),
            ("c", "Close the window", "Fenster schließen"),
        ]
    )
    found = memory.match_sync(source="OPEN the  file!", threshold=0.2, **EN_DE)
    key = canonical_match_text("OPEN the  file!")
    expected = dict(
        sql(
            "SELECT unit_key, similarity(source_match_text, %s)::float8 FROM translation_units",
            (key.text,),
        )
    )
    assert [r.kind for r in found] == ["fuzzy"] * len(found)
    assert {r.unit_id: r.score for r in found} == {k: v for k, v in expected.items() if v >= 0.2}
    assert [r.score for r in found] == sorted((r.score for r in found), reverse=True)


def test_placeholders_are_reformed(loaded):
    memory = loaded(
        [
            ("named", "Delete {name} files?", "{name} Dateien löschen?"),
            ("printf", "Delete %s files?", "%s Dateien löschen?"),
        ]
    )
    (found,) = memory.match_sync(source="Delete {count} files?", **EN_DE)
    assert (found.unit_id, found.kind, found.translation, found.placeholders_reformed) == (
        "named",
        "exact",
        "{count} Dateien löschen?",
        True,
    )
    # %d is another placeholder signature than the stored %s: no tier may offer it.
    assert memory.match_sync(source="Delete %d files?", **EN_DE) == []
    (same,) = memory.match_sync(source="delete %s FILES?", **EN_DE)
    assert (same.unit_id, same.translation, same.placeholders_reformed) == (
        "printf",
        "%s Dateien löschen?",
        False,
    )


@pytest.mark.parametrize(
    "threshold, expected",
    [(0.7, ["g"]), (0.70001, []), (0.6, ["g", "f"]), (0.0, ["g", "f"]), (1.0, [])],
)
def test_a_candidate_at_the_threshold_is_returned(loaded, threshold, expected):
    # similarity('abcdefgh', 'abcdefg') is 0.7 as the server's real, 0.6 for 'abcdef'.
    memory = loaded([("g", "abcdefg", "G"), ("f", "abcdef", "F")])
    found = memory.match_sync(source="abcdefgh", threshold=threshold, **EN_DE)
    assert [r.unit_id for r in found] == expected


def test_limit_and_untranslated_rows(loaded):
    memory = loaded(
        [(f"k{i}", f"Save file {i}", f"Datei {i} speichern") for i in range(8)]
        + [("none", "Save file", None)]
    )
    assert len(memory.match_sync(source="Save file", threshold=0.3, **EN_DE)) == 5
    found = memory.match_sync(source="Save file", limit=3, threshold=0.3, **EN_DE)
    assert len(found) == 3 and "none" not in [r.unit_id for r in found]
    assert memory.match_sync(source="Save file", source_locale="en", target_locale="fr") == []


def test_pages_are_followed_past_candidates_that_cannot_be_applied(loaded):
    """40 same-source rows whose targets name an unknown placeholder, one usable: with limit 1
    a page holds 17 rows, so the usable one is found only by paging without skips."""
    units = [(f"bad{i:02}", "Delete {x} files", f"{{y}} Dateien {i}") for i in range(40)]
    memory = loaded([*units, ("good", "Delete {x} files", "{x} Dateien löschen")])
    (found,) = memory.match_sync(source="Delete {n} files", limit=1, **EN_DE)
    assert (found.unit_id, found.translation, found.can_apply) == (
        "good",
        "{n} Dateien löschen",
        True,
    )
    fuzzy = memory.match_sync(source="Delete {n} old files", limit=1, threshold=0.1, **EN_DE)
    assert [r.unit_id for r in fuzzy] == ["good"]
    two = memory.match_sync(source="Delete {n} files", limit=2, **EN_DE)
    assert [r.can_apply for r in two] == [True, False]


@pytest.mark.parametrize("unusable", [40, 200])
def test_a_tier_is_read_in_two_statements_however_many_candidates_cannot_be_applied(
    loaded, fetched, unusable
):
    """Rows of the query's source whose targets name an unknown placeholder, the usable one
    last in the tiers' order (the least key): each tier's first page (17 rows for limit 1),
    then the rest of the tier in one statement."""
    from pavix.db import queries

    units = [(f"bad{i:03}", "Delete {x} files", f"{{y}} Dateien {i}") for i in range(unusable)]
    memory = loaded([*units, ("a-good", "Delete {x} files", "{x} Dateien löschen")])
    # The rest of the fuzzy tier holds only the rows that may apply to some query.
    for source, tier, rest, threshold in (
        ("Delete {n} files", queries.MATCH_QUERY, unusable + 1 - 17, 0.5),
        ("Delete {n} old files", queries.FUZZY_MATCH_QUERY, 1, 0.1),
    ):
        fetched.clear()
        (found,) = memory.match_sync(source=source, limit=1, threshold=threshold, **EN_DE)
        assert (found.unit_id, found.can_apply) == ("a-good", True)
        statements = {tier, queries.FUZZY_REST_MATCH_QUERY}
        reads = [[row.unit_key for row in rows] for query, rows in fetched if query in statements]
        assert [len(rows) for rows in reads] == [17, rest]
        assert reads[-1][-1] == "a-good"


def test_a_query_in_its_token_form_reads_only_units_stored_in_that_form(memory, fetched, tmp_path):
    """Units read with their placeholders projected beside units stored as written, all of
    one placeholder signature: the query's token form reads none of the written ones (the
    server leaves them out), and the results hold units of both forms."""
    import polib

    from pavix._matching.query_projection import PROJECTED_TOKEN
    from pavix.db import queries

    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    for i in range(30):
        catalogue.append(
            polib.POEntry(msgid=f"Delete %d files {i}", msgstr=f"%d weg {i}", flags=["c-format"])
        )
    path = tmp_path / "projected.po"
    catalogue.save(str(path))
    memory.setup_sync()
    memory.load_sync(import_po(str(path), "en"), progress=False)
    written = [(f"w{i}", f"Delete {{x}} files {i}", f"{{x}} löschen {i}") for i in range(30)]
    memory.load_sync(document(written), progress=False)
    found = memory.match_sync(source="Delete {n} files 7", limit=40, threshold=0.3, **EN_DE)
    token_form = (
        queries.TOKEN_FORM_ICE_MATCH_QUERY,
        queries.TOKEN_FORM_MATCH_QUERY,
        queries.TOKEN_FORM_FUZZY_MATCH_QUERY,
    )
    token_rows = [row for query, rows in fetched if query in token_form for row in rows]
    assert token_rows and all(PROJECTED_TOKEN.search(row.source_text) for row in token_rows)
    # Both forms are found: the printf units' translations cannot take a brace query's
    # arguments, so they rank after every applicable one.
    assert [(r.unit_id, r.kind, r.can_apply) for r in found[:2]] == [
        ("w7", "exact", True),
        ("Delete %d files 7", "exact", False),
    ]
    assert {r.unit_id for r in found if r.can_apply} == {unit_id for unit_id, *_ in written}


# ---- tags -------------------------------------------------------------------------------------


def tie(tag_id, type_, order, pair_id=""):
    return TieData(
        id=tag_id,
        type=TieType(type_),
        attributes={},
        attribute_data="",
        position=0,
        order=order,
        pair_id=pair_id,
    )


def tagged(*codes):
    return Tags(source_tag_map={code.id: code for code in codes}, source_parts=[])


BOLD = tagged(tie("2", "b.close", 0, "1"), tie("1", "b.open", 0, "1"), tie("3", "br.standalone", 1))


def test_required_tags_compare_the_stored_signature(loaded):
    memory = loaded(
        [
            ("bold", unit("Save now", "Jetzt speichern", tags=BOLD)),
            ("bare", unit("Save now", "Sofort speichern")),
        ]
    )
    # The unit's own tags, ties in order and empty pair ids included, come back in context.
    found = memory.match_sync(source="Save now", source_tags=BOLD, require_tags=True, **EN_DE)
    assert [(r.unit_id, r.kind, r.tags_equal, r.can_apply) for r in found] == [
        ("bold", "ice", True, True),
        ("bare", "exact", False, False),
    ]
    # A given signature wins over the tags; an empty one lets the tags decide.
    by_signature = memory.match_sync(
        source="Save now",
        source_tags=BOLD,
        tag_signature=(("x.open", None),),
        require_tags=True,
        **EN_DE,
    )
    assert [r.can_apply for r in by_signature] == [False, False]
    empty = memory.match_sync(
        source="Save now", source_tags=BOLD, tag_signature=(), require_tags=True, **EN_DE
    )
    assert brief(empty) == brief(found)
    # Without require_tags the tags change nothing.
    assert brief(memory.match_sync(source="Save now", source_tags=BOLD, **EN_DE)) == brief(
        memory.match_sync(source="Save now", **EN_DE)
    )


def test_candidate_tag_signatures(loaded, sql):
    from pavix.db.search.search_stages import _MatchCandidateRow

    memory = loaded(
        [
            ("bold", unit("Save now", "Jetzt speichern", tags=BOLD)),
            ("bare", unit("Save now", "Sofort")),
        ]
    )
    ids = dict(sql("SELECT unit_key, id::text FROM translation_units"))

    def row(key):
        return _MatchCandidateRow(
            id=key,
            unit_key="k",
            source_text="",
            target_text="",
            status="",
            previous_source="",
            next_source="",
            score=1.0,
            kind="exact",
        )

    rows = [row(ids["bare"]), row(ids["bold"]), row(ids["bare"])]
    signatures = memory_call(memory, memory._search._candidate_tag_signatures(rows, "en"))
    assert list(signatures.items()) == [
        (ids["bare"], ()),
        (ids["bold"], (("b.open", "1"), ("b.close", "1"), ("br.standalone", None))),
    ]
    assert memory_call(memory, memory._search._candidate_tag_signatures(rows, "fr")) == {
        ids["bare"]: (),
        ids["bold"]: (),
    }
    assert memory_call(memory, memory._search._candidate_tag_signatures([], "en")) == {}


def memory_call(memory, awaitable):
    from pavix.db.calls.handle_calls import run_blocking

    return run_blocking(memory, lambda: awaitable)


# ---- arguments, batches, logging ------------------------------------------------------------


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        ({"limit": 0}, ValueError, "limit must be at least 1"),
        ({"limit": 0, "threshold": 2.0}, ValueError, "limit must be at least 1"),
        ({"threshold": -0.01}, ValueError, "threshold must be between 0.0 and 1.0"),
        ({"threshold": 1.01}, ValueError, "threshold must be between 0.0 and 1.0"),
        ({"threshold": math.nan}, ValueError, "threshold must be between 0.0 and 1.0"),
        ({"limit": 1.0}, TypeError, None),
        ({"threshold": "0.5"}, TypeError, None),
        ({"source": None}, TypeError, None),
        ({"previous_source": None}, TypeError, None),
        ({"source_tags": ()}, TypeError, None),
        ({"tag_signature": []}, TypeError, None),
        ({"require_tags": 1}, TypeError, None),
        ({"placeholder_syntaxes": "c-printf"}, TypeError, None),
        ({"placeholder_syntaxes": ["c-printf", 1]}, TypeError, None),
    ],
)
def test_match_arguments(memory, arguments, error, message):
    call = {"source": "x", **EN_DE, **arguments}
    with pytest.raises(error) as raised:
        memory.match_sync(**call)
    if message:
        assert str(raised.value) == message


@pytest.mark.parametrize(
    "inputs, error, message",
    [
        ([{"target_locale": "de"}], ValueError, "match input is missing 'source'"),
        ([{"source": None, **EN_DE}], ValueError, "match input is missing 'source'"),
        (
            [{"source": "x", "source_locale": 1, "target_locale": "de"}],
            ValueError,
            "match input is missing 'source_locale'",
        ),
        ([{"source": "x", "previous_source": None, **EN_DE}], TypeError, None),
        ([("source", "x")], TypeError, None),
    ],
)
@pytest.mark.parametrize("pipeline", [True, False])
def test_batch_inputs(loaded, fresh_dsn, inputs, error, message, pipeline):
    loaded([("k", "x", "y")])
    handle = connect_sync(fresh_dsn, min_size=1, pipeline=pipeline)
    try:
        with pytest.raises(error) as raised:
            handle.match_batch_sync(inputs, progress=False)
    finally:
        handle.close_sync()
    if message:
        assert str(raised.value) == message


@pytest.mark.parametrize(
    "options, message",
    [
        ({"limit": 0}, "limit must be at least 1"),
        ({"threshold": 1.5}, "threshold must be between 0.0 and 1.0"),
        ({"threshold": math.nan}, "threshold must be between 0.0 and 1.0"),
    ],
)
def test_batch_ranges_come_before_the_inputs(memory, options, message):
    def never():
        raise AssertionError("inputs read")
        yield

    with pytest.raises(ValueError, match=message):
        memory.match_batch_sync(never(), progress=False, **options)


def test_a_failing_input_ends_the_batch(loaded):
    memory = loaded([("k", "Save", "Speichern")])
    taken = []

    def inputs():
        for index in range(5):
            taken.append(index)
            yield {"source": "Save", **EN_DE} if index != 2 else {"source": 3}

    with pytest.raises(ValueError, match="'source'"):
        memory.match_batch_sync(inputs(), progress=False)
    assert taken == [0, 1, 2]


def test_batch_context_options_and_log(loaded, log_lines):
    memory = loaded([("k", "Save", "Speichern"), ("j", "Saved", "Gespeichert")])
    inputs = [
        {"source": "Save", **EN_DE, "previous_source": "  "},
        {"source": "Save", **EN_DE, "extra": "ignored"},
        {"source": "", **EN_DE},
    ]
    results = memory.match_batch_sync(inputs, limit=1, threshold=0.0, progress=False)
    # Spaces require context; they normalise to the stored empty context, so the exact
    # tier's row classifies as in context. An empty source at threshold 0.0 is matched.
    assert [[(r.kind, r.score) for r in found] for found in results] == [
        [("ice", 1.0)],
        [("exact", 1.0)],
        [("fuzzy", 0.0)],
    ]
    assert [found[0].unit_id for found in results[:2]] == ["k", "k"]
    assert ("DEBUG", "Running batch match for 3 queries") in log_lines
    assert ("DEBUG", "Matching source_locale=en target_locale=de limit=5 threshold=0.50") not in (
        log_lines
    )
    memory.match_batch_sync((item for item in inputs), progress=False)
    assert ("DEBUG", "Running batch match") in log_lines
    log_lines.clear()
    memory.match_sync(source="nothing alike", **EN_DE)
    assert log_lines[-2:] == [
        ("DEBUG", "Matching source_locale=en target_locale=de limit=5 threshold=0.50"),
        ("DEBUG", "Match returned 0 results"),
    ]
    assert memory.match_batch_sync([], progress=False) == []


def test_batch_progress_bar(loaded, capsys):
    memory = loaded([("k", "Save", "Speichern")])
    memory.match_batch_sync([{"source": "Save", **EN_DE}] * 2)
    assert "Matching" in capsys.readouterr().err
    memory.match_batch_sync([{"source": "Save", **EN_DE}] * 2, progress=False)
    assert capsys.readouterr().err == ""


# ---- plans ----------------------------------------------------------------------------------


@pytest.fixture
def generated_memory(memory, sql):
    """20,000 rows keyed as the loader keys them, in an unpartitioned table: 2,000 sources, each
    in 10 contexts."""
    memory.setup_sync(partitioned=False)
    signature = canonical_match_text("Row").signature
    sql(
        """INSERT INTO translation_units (unit_key, source_text, source_match_text,
            placeholder_signature, target_text, source_locale, target_locale, previous_source)
        SELECT 'k' || n, t, lower(t), %s, 'Eintrag ' || n, 'en', 'de',
            'Before ' || n
        FROM generate_series(1, 20000) AS n,
            LATERAL (SELECT encode(sha256((n %% 2000)::text::bytea), 'hex') AS t) AS text""",
        (signature,),
    )
    sql("ANALYZE translation_units")
    return memory


@pytest.mark.parametrize(
    "statement, index",
    [
        ("ICE_MATCH_QUERY", "idx_tu_match_ice "),
        ("MATCH_QUERY", "idx_tu_match_exact "),
        ("FUZZY_MATCH_QUERY", "idx_tu_match_source_trgm "),
    ],
)
def test_match_statements_use_their_indexes(generated_memory, fresh_dsn, statement, index):
    from pavix.db import queries

    stored = hashlib.sha256(b"77").hexdigest()
    # The fuzzy tier never offers the query's own text: ask a near miss of it.
    key = canonical_match_text(stored[:-4] + "wxyz" if statement == "FUZZY_MATCH_QUERY" else stored)
    head = (key.text, key.text, key.signature, "en", "de")
    params = {
        "ICE_MATCH_QUERY": (*head, "before 2077", "", stored, *[None] * 9, 21),
        "MATCH_QUERY": (*head, "", "", False, stored, *[None] * 9, 21),
        "FUZZY_MATCH_QUERY": (*head, 0.5, *[None] * 9, 21),
    }[statement]
    with psycopg.connect(fresh_dsn) as conn:
        conn.execute("SET LOCAL enable_seqscan = off")
        conn.execute("SELECT set_config('pg_trgm.similarity_threshold', '0.5', true)")
        plan = "\n".join(
            row[0] for row in conn.execute("EXPLAIN " + getattr(queries, statement), params)
        )
        rows = conn.execute(getattr(queries, statement), params).fetchall()
    assert re.search(f"Index Scan on {index}|Index Scan using {index}", plan), plan
    assert rows


def test_page_statements_are_prepared_once_per_connection(loaded):
    memory = loaded([("k", "Save file", "Datei speichern"), ("j", "Save files", "Dateien")])

    async def two_searches():
        async with memory._pools.reader.connection() as conn:
            for _ in range(2):
                await memory._search._match_results_on_connection(
                    conn, "Save file", "en", "de", "x", "", 5, 0.5, True, False, ()
                )
            cursor = await conn.execute("SELECT statement FROM pg_prepared_statements")
            return [row[0] for row in await cursor.fetchall()]

    prepared = memory_call(memory, two_searches())
    assert sorted(
        kind
        for kind in ("'ice'", "'exact'", "'fuzzy'")
        for text in prepared
        if f"{kind}::text AS kind" in text
    ) == ["'exact'", "'fuzzy'", "'ice'"]
    assert not any("set_config" in text for text in prepared)


@pytest.mark.parametrize("pipeline, borrowed", [(True, 1), (False, 3)])
def test_pipeline_mode_holds_one_connection_for_the_batch(loaded, fresh_dsn, pipeline, borrowed):
    loaded([("k", "Save", "Speichern")])
    handle = connect_sync(fresh_dsn, min_size=1, pipeline=pipeline)
    reader = handle._pools.reader
    calls = []
    original = reader.getconn

    def counting(*args, **kwargs):
        calls.append(1)
        return original(*args, **kwargs)

    reader.getconn = counting
    try:
        results = handle.match_batch_sync([{"source": "Save", **EN_DE}] * 3, progress=False)
    finally:
        reader.getconn = original
        handle.close_sync()
    assert [[r.unit_id for r in found] for found in results] == [["k"]] * 3
    assert len(calls) == borrowed


def test_stored_tag_signature_orders_tag_ids_by_bytes_whatever_the_collation(server_dsn):
    """Under an ICU English collation "a" sorts before "B"; the query side orders by code
    point, where "B" comes first, and both sides must agree."""
    from psycopg.conninfo import make_conninfo

    from pavix.db.models import MatchRow
    from pavix.db.search.matching import tags_signature_from_tags

    name = f"pavix_icu_{uuid.uuid4().hex[:10]}"
    admin_dsn = make_conninfo(server_dsn, dbname="postgres")
    with psycopg.connect(admin_dsn, autocommit=True) as admin:
        icu = admin.execute("SELECT count(*) FROM pg_collation WHERE collprovider = 'i'")
        if icu.fetchone() == (0,):
            pytest.skip("the server is built without ICU collations")
        admin.execute(
            f'CREATE DATABASE "{name}" TEMPLATE template0 LOCALE_PROVIDER icu'
            " ICU_LOCALE 'en-US' LOCALE 'C.UTF-8'"
        )
    dsn = make_conninfo(server_dsn, dbname=name)
    try:
        with psycopg.connect(dsn, autocommit=True) as conn:
            conn.execute("CREATE EXTENSION pg_trgm; CREATE EXTENSION pgcrypto")
            assert conn.execute("SELECT 'a' < 'B'").fetchone() == (True,)
        memory = connect_sync(dsn, min_size=1)
        try:
            memory.setup_sync()
            codes = {
                key: TieData(id=key, type=kind, attributes={}, attribute_data="", position=0)
                for key, kind in (("a", TieType.B_OPEN), ("B", TieType.I_OPEN), ("b", TieType.BR))
            }
            tags = Tags(source_tag_map=codes, source_parts=[])
            memory.load_sync(document([("k", unit("Save", "Sichern", tags=tags))]), progress=False)
            with psycopg.connect(dsn) as conn:
                (unit_id,) = conn.execute("SELECT id::text FROM translation_units").fetchone()
            row = MatchRow(unit_id, "k", "Save", "Sichern", "", "", "", 1.0, "exact")
            signatures = memory_call(memory, memory._search._candidate_tag_signatures([row], "en"))
        finally:
            memory.close_sync()
    finally:
        with psycopg.connect(admin_dsn, autocommit=True) as admin:
            admin.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
    assert signatures[unit_id] == tags_signature_from_tags(tags)
    assert [kind for kind, _ in signatures[unit_id]] == ["i.open", "b.open", "br.standalone"]


def test_a_query_written_with_its_placeholders_finds_its_exact_match(memory, corpus):
    """Loaded with the reader's defaults (placeholders projected), a catalogue answers the
    queries a program has: each formatted message, as written, finds its translation as the
    catalogue holds it (polib reads the catalogue)."""
    import polib

    path = corpus / "po" / "glib20.fr.po"
    memory.setup_sync()
    doc = import_po(str(path))
    memory.load_sync(doc, progress=False)
    entries = [
        entry
        for entry in polib.pofile(str(path))
        if re.search(r"%[-#0 +']*[0-9]*(\.[0-9]+)?(l|ll|h|z)?[sdiuxXfgc]", entry.msgid)
        and "fuzzy" not in entry.flags
        and not entry.obsolete
        and not entry.msgid_plural
        and entry.msgstr
        and entry.msgctxt is None
    ]
    by_source = {}
    for entry in entries:
        by_source.setdefault(entry.msgid, set()).add(entry.msgstr)
    checked = 0
    for msgid, msgstrs in sorted(by_source.items())[:60]:
        found = memory.match_sync(
            source=msgid, source_locale=doc.source_locale, target_locale=doc.target_locale
        )
        assert found and found[0].kind == "exact" and found[0].score == 1.0, msgid
        assert found[0].translation in msgstrs and found[0].can_apply, msgid
        checked += 1
    assert checked == 60
    # The directive is the query's own: %u asked, %u handed back.
    (first, *_) = memory.match_sync(
        source="%u byte", source_locale=doc.source_locale, target_locale=doc.target_locale
    )
    assert first.kind == "exact" and "%u" in first.translation and "%s" not in first.translation


def test_in_context_search_of_a_source_in_many_contexts_uses_the_context_index(memory, sql):
    """One source in 300 contexts among 20,000 rows: the in-context tier finds its row through
    the index that holds the context, not by filtering the source's 300 rows."""
    from pavix.db import queries

    memory.setup_sync(partitioned=False)
    signature = canonical_match_text("Row").signature
    sql(
        """INSERT INTO translation_units (unit_key, source_text, source_match_text,
            placeholder_signature, target_text, source_locale, target_locale, previous_source)
        SELECT 'k' || n, t, lower(t), %s, 'Eintrag ' || n, 'en', 'de', 'Before ' || n
        FROM generate_series(1, 20000) AS n,
            LATERAL (SELECT CASE WHEN n <= 300 THEN 'shared source'
                ELSE encode(sha256(n::text::bytea), 'hex') END AS t) AS text""",
        (signature,),
    )
    sql("ANALYZE translation_units")
    key = canonical_match_text("shared source")
    params = (
        *(key.text, key.text, key.signature, "en", "de", "before 150", ""),
        *("shared source", *[None] * 9, 21),
    )
    (plan,) = sql("EXPLAIN (ANALYZE, FORMAT JSON) " + queries.ICE_MATCH_QUERY, params)[0]

    def nodes(node):
        yield node
        for child in node.get("Plans", []):
            yield from nodes(child)

    scans = [node for node in nodes(plan[0]["Plan"]) if "Index Name" in node]
    assert [node["Index Name"] for node in scans] == ["idx_tu_match_ice"], plan
    assert all(node.get("Rows Removed by Filter", 0) == 0 for node in scans), plan
    rows = sql(queries.ICE_MATCH_QUERY, params)
    assert [row[1] for row in rows] == ["k150"]


EN_CS = {"source_locale": "en", "target_locale": "cs"}
MIXED_MESSAGES = {
    "Value %(name)s is %s": "Hodnota %(name)s je %s",
    "Copied %(count)d of %s files": "Zkopírováno %(count)d z %s souborů",
}


@pytest.fixture
def mixed_catalogue(tmp_path):
    """Messages that two printf syntaxes read differently: C reads only the bare directives,
    Python's percent format reads the named ones as well."""
    import polib

    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "cs"}
    for msgid, msgstr in MIXED_MESSAGES.items():
        catalogue.append(polib.POEntry(msgid=msgid, msgstr=msgstr))
    path = tmp_path / "mixed.po"
    catalogue.save(str(path))
    return path


@pytest.mark.parametrize(
    ("loaded_with", "asked_with", "exact"),
    [
        (["python-percent"], None, True),  # the syntaxes the load recorded
        (["c-printf"], None, True),
        (None, None, True),  # the readers' default detection
        (["python-percent"], ["c-printf"], False),  # the call's own syntaxes win
        (["c-printf"], ["python-percent"], False),
    ],
)
def test_a_raw_query_is_projected_as_the_load_projected_its_units(
    memory, mixed_catalogue, loaded_with, asked_with, exact
):
    import polib

    memory.setup_sync()
    doc = import_po(str(mixed_catalogue), "en", "cs", placeholder_syntaxes=loaded_with)
    memory.load_sync(doc, progress=False)
    for entry in polib.pofile(str(mixed_catalogue)):
        found = memory.match_sync(
            source=entry.msgid,
            source_locale="en",
            target_locale="cs",
            placeholder_syntaxes=asked_with,
        )
        exacts = [result for result in found if result.kind == "exact" and result.can_apply]
        if exact:
            assert [result.translation for result in exacts] == [entry.msgstr], entry.msgid
        else:
            assert exacts == [], entry.msgid
    if asked_with is None:  # a batch reads the record once and projects every query with it
        inputs = [{"source": msgid, **EN_CS} for msgid in MIXED_MESSAGES]
        batch = memory.match_batch_sync(inputs, progress=False)
        for msgid, found in zip(MIXED_MESSAGES, batch, strict=True):
            assert (found[0].kind, found[0].translation) == ("exact", MIXED_MESSAGES[msgid])


def test_the_recorded_syntaxes_grow_with_each_load_and_spare_older_memories(
    memory, mixed_catalogue, sql
):
    recorded = "SELECT value FROM _pavix_meta WHERE key = 'placeholder_syntaxes:en'"
    memory.setup_sync()
    for syntaxes, expected in (
        (["python-percent"], '["python-percent"]'),
        (["c-printf"], '["c-printf", "python-percent"]'),
    ):
        doc = import_po(str(mixed_catalogue), "en", "cs", placeholder_syntaxes=syntaxes)
        memory.load_sync(doc, progress=False)
        assert sql(recorded) == [(expected,)]
    # A memory whose units were stored before loads kept the record: their projection is not
    # known, so a later load records nothing and queries keep the default detection.
    sql("DELETE FROM _pavix_meta WHERE key = 'placeholder_syntaxes:en'")
    doc = import_po(str(mixed_catalogue), "en", "cs", placeholder_syntaxes=["c-printf"])
    memory.load_sync(doc, progress=False)
    assert sql(recorded) == []


# Sources the readers' default detection projects otherwise than the syntaxes it found would
# if named ("%v" is text to it, a "c-printf" directive when that syntax is named), and sources
# made of placeholders alone, among them two entries of installed catalogues as they stand
# (glib's Bengali (India) date format, binutils' French bfd message).
DEFAULT_DETECTION_ENTRIES = [
    ("%v at %s", None, "%v à %s", [], "%v à %s"),
    ("%s %s", None, "%2$s %1$s", ["c-format"], "%2$s %1$s"),
    ("%d", None, "%d", [], "%d"),
    (
        "%a %b %e %H:%M:%S %Y",
        "GDateTime",
        "%A %d %b %Y %I:%M:%S %p %Z",
        [],
        "%A %d %b %Y %I:%M:%S %p %Z",
    ),
    # "%0x" is a directive of the translation's own, but the message names no format and
    # msgfmt -c takes its translation (it does so under c-format too: "%v" makes the msgid no C
    # format string): asked with its own text, the message hands it out.
    (
        "%pA:0x%v not found in function table\n",
        None,
        "%pA:%0x%v pas trouvé dans la table de fonctions\n",
        [],
        "%pA:%0x%v pas trouvé dans la table de fonctions\n",
    ),
]


@pytest.mark.parametrize("pipeline", [True, False])
@pytest.mark.parametrize(
    ("msgid", "msgctxt", "msgstr", "flags", "handed_out"), DEFAULT_DETECTION_ENTRIES
)
def test_an_identical_query_finds_a_unit_the_default_detection_projected(
    fresh_dsn, tmp_path, pipeline, msgid, msgctxt, msgstr, flags, handed_out
):
    """A catalogue read with the readers' defaults, among words that resemble the entry: the
    entry's own source, as the program writes it, finds it first as an exact match, alone and
    in a batch."""
    import polib

    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "fr"}
    catalogue.append(polib.POEntry(msgid=msgid, msgctxt=msgctxt, msgstr=msgstr, flags=flags))
    catalogue.append(polib.POEntry(msgid=f"Error at {msgid}", msgstr=f"Erreur à {msgid}"))
    path = tmp_path / "entries.po"
    catalogue.save(str(path))
    asked = {"source_locale": "en", "target_locale": "fr"}
    memory = connect_sync(fresh_dsn, min_size=1, pipeline=pipeline)
    try:
        memory.setup_sync()
        memory.load_sync(import_po(str(path), "en"), progress=False)
        alone = memory.match_sync(source=msgid, threshold=1.0, **asked)
        [batch] = memory.match_batch_sync(
            [{"source": msgid, **asked}], threshold=1.0, progress=False
        )
    finally:
        memory.close_sync()
    for found in (alone, batch):
        assert [(r.kind, r.source_equal, r.translation, r.can_apply) for r in found] == [
            ("exact", True, handed_out, handed_out is not None)
        ], (msgid, found)
