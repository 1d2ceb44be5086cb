"""Loads whose rows cannot meet a stored row go straight into the stored tables by COPY; what
they store is what the staged merge stores. In a memory in use, the rows whose source and
target locale are stored are merged and the others copied, on both ways of telling them: the
stored keys listed once per load, or each batch asking about its own rows."""

import threading

import pytest
from tm_documents import commented, document, stored_at, stored_memory, unit

from pavix.data.structure import AdjacentContext, BaseStructure, StreamingStructure
from pavix.db.load import fresh_rows, loading
from pavix.importers import import_tmx, import_xliff


@pytest.fixture
def copies(monkeypatch):
    """What each straight copy of a batch gave (True: copied, False: sent to the merge)."""
    results = []
    original = fresh_rows.copy_fresh_batch

    async def noted(conn, batch):
        results.append(await original(conn, batch))
        return results[-1]

    monkeypatch.setattr(fresh_rows, "copy_fresh_batch", noted)
    return results


@pytest.fixture(params=["listed", "asked"])
def road(request, monkeypatch):
    """How a load into a memory in use tells its stored rows: the keys listed once (whatever the
    memory's size), or each batch asking (whatever the load's)."""
    monkeypatch.setattr(
        fresh_rows, "STORED_ROWS_PER_LOAD_ROW", 10**9 if request.param == "listed" else -1
    )
    return request.param


def merged_only(monkeypatch):
    """Every later load stages and merges all its rows: the road the straight one must match."""

    async def staged_road(self, conn, batch):
        return batch, 0

    monkeypatch.setattr(fresh_rows.FreshRows, "copy_new_rows", staged_road)


def repeating_document():
    """Translated repeats in later batches (other keys, same identity), an untranslated unit,
    comments, and a source differing only in letter case."""
    return document(
        [
            ("a", unit("Open the file", "Datei öffnen", comments=[commented("menu")])),
            ("b", "Close", "Schließen"),
            ("c", "Save as", None),
            ("d", "open the file", "Datei öffnen"),
            (
                "e",
                "Open the file",
                "Datei öffnen",
            ),
            ("f", unit("Close", "Schließen", comments=[commented("again")])),
            ("g", "Quit", "Beenden"),
        ]
    )


def corpus_documents(corpus):
    # Inline codes (tags and parts), notes and several hundred units in each.
    return [
        import_tmx(str(corpus / "tmx" / "glib20.pl.tmx")),
        import_xliff(str(corpus / "xliff" / "glib20.pl.xlf")),
    ]


def load_all(memory, documents, batch_size):
    memory.setup_sync()
    for doc in documents:
        memory.load_sync(doc, progress=False, batch_size=batch_size)


def stored_by_the_merge(new_database, monkeypatch, documents, batch_size):
    """What the staged merge stores of ``documents`` in a new memory of its own."""
    from pavix.db.connection import connect_sync

    dsn = new_database()
    handle = connect_sync(dsn, min_size=1)
    with monkeypatch.context() as patched:
        merged_only(patched)
        try:
            load_all(handle, documents, batch_size)
        finally:
            handle.close_sync()
    return stored_at(dsn)


@pytest.mark.parametrize("batch_size", [1, 2, 5000])
def test_a_load_into_an_empty_memory_stores_what_the_merge_stores(
    memory, sql, new_database, copies, monkeypatch, batch_size
):
    load_all(memory, [repeating_document()], batch_size)
    straight = stored_memory(sql)
    # Rows that repeat an earlier batch's are merged, the others copied; none of the copies
    # meets a stored row, so none falls back to the merge.
    assert copies and all(copies)
    assert len(straight["translation_units"]) == 5

    copies.clear()
    assert stored_by_the_merge(new_database, monkeypatch, [repeating_document()], batch_size) == (
        straight
    )
    assert copies == []


def test_corpus_documents_with_codes_store_what_the_merge_stores(
    memory, sql, new_database, copies, monkeypatch, corpus
):
    documents = corpus_documents(corpus)
    load_all(memory, documents, 300)
    straight = stored_memory(sql)
    assert any(copies) and straight["unit_tags"] and straight["segment_parts"]

    merged = stored_by_the_merge(new_database, monkeypatch, corpus_documents(corpus), 300)
    assert merged == straight


def test_a_memory_in_use_merges_what_it_holds_and_still_deduplicates(memory, sql, copies, road):
    memory.setup_sync()
    memory.load_sync(repeating_document(), progress=False)
    rows = sql("SELECT count(*), sum(usage_count) FROM translation_units")[0]
    copies.clear()
    memory.load_sync(repeating_document(), progress=False, batch_size=2)
    assert copies == []  # every source is stored: every batch is merged
    assert sql("SELECT count(*) FROM translation_units")[0][0] == rows[0]
    assert sql("SELECT sum(usage_count) FROM translation_units")[0][0] > rows[1]


def held_document():
    """What the memory holds before the mixed load."""
    return document(
        [
            ("a", unit("Open the file", "Datei öffnen", comments=[commented("menu")])),
            ("b", "Close", "Schließen"),
            ("c", "Save as", None),
            ("x", "Print", "Drucken"),
            ("q", 'Say "hi" \\ {a,b}', "NULL"),
        ]
    )


def mixed_document():
    """Rows that meet a stored row beside rows that meet none, in the same batches: a repeat,
    a changed translation, an untranslated repeat and one under another key, a case variant,
    a stored source in another context, new sources, and a repeat within the load."""
    return document(
        [
            ("a", unit("Open the file", "Datei öffnen", comments=[commented("again")])),
            ("n1", "Undo", "Rückgängig"),
            ("b", "Close", "Zumachen"),
            ("c", "Save as", None),
            ("c2", "Save as", None),
            ("n2", unit("Redo", "Wiederholen", comments=[commented("edit")])),
            ("d", "open the file", "Datei öffnen"),
            (
                "p",
                unit("Print", "Drucken", previous_context=AdjacentContext(source="Open the file")),
            ),
            ("n3", "Undo", "Rückgängig"),
            ("n4", "Quit", None),
            # Quotes, a backslash, braces and a comma travel in the check's arrays as they are.
            ("q", 'Say "hi" \\ {a,b}', "NULL"),
            ("n5", 'Say "hi" \\ {a,b}', None),
        ]
    )


@pytest.mark.parametrize("batch_size", [1, 3, 5000])
def test_a_memory_in_use_stores_what_the_merge_stores(
    memory, sql, new_database, copies, monkeypatch, batch_size, road
):
    memory.setup_sync()
    memory.load_sync(held_document(), progress=False)
    copies.clear()
    memory.load_sync(mixed_document(), progress=False, batch_size=batch_size)
    straight = stored_memory(sql)
    assert copies and all(copies)  # the new rows went straight, and met nothing

    merged = stored_by_the_merge(
        new_database, monkeypatch, [held_document(), mixed_document()], batch_size
    )
    assert merged == straight


def test_another_target_locale_of_a_stored_source_goes_straight(memory, sql, copies, road):
    memory.setup_sync()
    memory.load_sync(held_document(), progress=False)
    copies.clear()
    memory.load_sync(
        document([("b", "Close", "Fermer"), ("x", "Print", "Imprimer")], target_locale="fr"),
        progress=False,
    )
    assert copies == [True]
    assert sql("SELECT count(*) FROM translation_units WHERE target_locale = 'fr'") == [(2,)]


def test_a_unit_another_load_stores_meanwhile_is_merged_into_its_row(
    memory, sql, fresh_dsn, copies, monkeypatch, new_database, road
):
    """A concurrent writer commits the row of an identity after this load found it missing and
    before its copy: the copy meets the unique identity, and that batch and the rest of the
    load are merged, storing what the merge stores when the other write came first. Loads take
    their turns, so the writer is a load that does not (as a client writing the tables
    directly does not)."""
    from pavix.db.connection import connect_sync

    shared = document([("other", "Shared", "Geteilt")])
    mine = document(
        [("k1", "Fresh one", "Frisch"), ("k2", "Shared", "Geteilt"), ("k3", "Later", "Später")]
    )
    memory.setup_sync()
    memory.load_sync(held_document(), progress=False)
    noted = fresh_rows.copy_fresh_batch
    other = connect_sync(fresh_dsn, min_size=1)

    stored_meanwhile = []

    async def other_load_stores_meanwhile(conn, batch):
        if not stored_meanwhile and any(row.unit.source_text == "Shared" for row in batch):
            stored_meanwhile.append(True)  # the other load's own copy runs through here too
            # The other load runs to its commit on its own connection and thread.
            done = threading.Thread(
                target=other.load_sync, args=(shared,), kwargs={"progress": False}
            )
            done.start()
            done.join()
        return await noted(conn, batch)

    monkeypatch.setattr(fresh_rows, "copy_fresh_batch", other_load_stores_meanwhile)
    monkeypatch.setattr(loading, "_LOAD_LOCK", "SELECT %s::text")
    copies.clear()
    try:
        stats = memory.load_sync(mine, progress=False, batch_size=1)
    finally:
        other.close_sync()
    # This load's first batch, the other load's row, then this load's copy that met it.
    assert copies == [True, True, False]
    assert stats.units_written == 3
    assert sql(
        "SELECT unit_key, usage_count FROM translation_units WHERE source_text = 'Shared'"
    ) == [("k2", 1)]
    monkeypatch.setattr(fresh_rows, "copy_fresh_batch", noted)
    merged = stored_by_the_merge(new_database, monkeypatch, [held_document(), shared, mine], 1)
    assert merged == stored_memory(sql)


def test_another_locale_in_the_memory_leaves_the_road_open(memory, sql, copies):
    memory.setup_sync()
    memory.load_sync(document([("x", "Stored", "Gespeichert")], source_locale="fr"), progress=False)
    copies.clear()
    memory.load_sync(repeating_document(), progress=False)
    assert copies == [True]


def test_a_row_stored_meanwhile_sends_the_batch_to_the_merge(memory, sql, copies, monkeypatch):
    memory.setup_sync()
    # The memory looks empty to the load, as when another load stores the same unit after
    # the load has looked: the copy meets the unique identity, the batch is merged instead,
    # and so is the rest of the load.
    memory.load_sync(document([("b", "Close", "Schließen")]), progress=False)
    before = sql("SELECT id::text, usage_count FROM translation_units")

    async def looks_empty(conn, source_locale):
        return True

    monkeypatch.setattr(fresh_rows, "holds_no_rows", looks_empty)
    copies.clear()
    stats = memory.load_sync(
        document([("b", "Close", "Schließen"), ("z", "Zoom", "Zoomen")]),
        progress=False,
        batch_size=1,
    )
    assert copies == [False]
    assert stats.units_written == 2
    after = dict(sql("SELECT id::text, usage_count FROM translation_units"))
    ((stored_id, usage),) = before
    assert after[stored_id] == usage + 1 and len(after) == 2


def test_an_empty_document_copies_nothing(memory, sql, copies):
    memory.setup_sync()
    memory.load_sync(BaseStructure(source_locale="en", target_locale="de", data={}), progress=False)
    assert copies == []
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]


@pytest.mark.parametrize(
    ("held", "units", "streamed", "asked", "listed"),
    [
        (8, 2, False, 0, 1),  # 8 stored rows, at most 4 per unit the document holds: listed
        (9, 2, False, 2, 0),  # more than 4 per unit: each batch asks
        # A stream says nothing of its size: its batches ask until it has brought a quarter of
        # the stored rows (1 and 2 rows: 4 and 8 < 9), then the keys are listed.
        (9, 3, True, 2, 1),
    ],
)
def test_the_stored_keys_are_listed_once_where_that_costs_less_than_asking(
    memory, sql, monkeypatch, held, units, streamed, asked, listed
):
    memory.setup_sync()
    memory.load_sync(
        document([(f"h{i}", f"Held {i}", f"Gehalten {i}") for i in range(held)]), progress=False
    )
    sql("ANALYZE translation_units")
    calls = []
    for name in ("split_by_stored_sources", "stored_source_keys"):
        original = getattr(fresh_rows, name)

        async def spied(*args, original=original, name=name):
            calls.append(name)
            return await original(*args)

        monkeypatch.setattr(fresh_rows, name, spied)
    doc = document([(f"n{i}", f"New {i}", f"Neu {i}") for i in range(units)])
    if streamed:
        doc = StreamingStructure(
            source_locale="en", target_locale="de", items=iter(list(doc.data.items()))
        )
    memory.load_sync(doc, progress=False, batch_size=1)
    assert (calls.count("split_by_stored_sources"), calls.count("stored_source_keys")) == (
        asked,
        listed,
    )
    assert sql("SELECT count(*) FROM translation_units") == [(held + units,)]


def test_stored_keys_are_taken_whole():
    from pavix.pavixcore import db

    identities = db.LoadIdentities()
    identities.hold_stored(b"")
    with pytest.raises(TypeError, match="whole 8-byte keys"):
        identities.hold_stored(b"\0" * 12)
