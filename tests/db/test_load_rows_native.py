"""A load takes its batches from the document's walk as native row sets and writes their COPY
text without a row object per unit. What it stores is what the road of row records (the walk's
SerializedUnit items, batched, de-duplicated and encoded one by one) stores: the server's tables
compared, ids aside, into an empty memory and into one in use."""

import itertools

import pytest
from tm_documents import commented, document, meta, stored_at, unit

from pavix.data.structure import AdjacentContext, BaseStructure, Comment, Origin, TargetData
from pavix.db.connection import connect_sync
from pavix.db.load import loading
from pavix.db.serialization import iter_serialized_units
from pavix.importers import import_po, import_tmx, import_xliff


def row_record_road(monkeypatch):
    """Makes loads take their batches as lists of the walk's row records."""
    monkeypatch.setattr(
        loading,
        "_walk_batches",
        lambda walk, **limits: loading._iter_load_batches(walk, **limits),
    )


def mixed_document():
    # Several target locales, a repeated identity, contexts, meta, comments with a project.
    both = {"de": TargetData("Öffnen"), "fr": TargetData("Ouvrir")}
    note = Comment(
        context="menu",
        timestamp="2024-05-06T07:08:09",
        origin=Origin(system="tm-test", project="p", creator_id="ann"),
        context_key="k",
        extensions={"seen": "yes"},
    )
    return document(
        [
            ("a", unit("Open %s", "Öffne %s", targets=both, comments=[note, commented("menu")])),
            ("b", unit("Save\tall\\n", "Alles\nspeichern", meta=meta(usage_count=7))),
            ("c", unit("Save\tall\\n", "Alles\nspeichern")),
            ("d", unit("Quit")),
            ("e", unit("Quit")),
            (
                "f",
                unit(
                    "Close",
                    "Schließen",
                    previous_context=AdjacentContext(source="Open %s"),
                    extensions={"po_msgctxt": "menu", "note": "x"},
                ),
            ),
        ]
    )


def documents(corpus):
    # Plurals, message contexts and translator comments (PO), inline codes with their tags and
    # parts and notes (XLIFF, TMX), and the small mixed document above.
    return {
        "po": import_po(str(corpus / "po" / "glib20.ru.po")),
        "xliff": import_xliff(str(corpus / "xliff" / "glib20.pl.xlf")),
        "tmx": import_tmx(str(corpus / "tmx" / "glib20.pl.tmx")),
        "mixed": mixed_document(),
    }


def first_half(doc):
    keys = list(doc.data)[: len(doc.data) // 2]
    return BaseStructure(
        source_locale=doc.source_locale,
        target_locale=doc.target_locale,
        data={key: doc.data[key] for key in keys},
    )


def stored_after(dsn, loads, batch_size):
    handle = connect_sync(dsn, min_size=1)
    try:
        handle.setup_sync()
        for doc in loads:
            handle.load_sync(doc, progress=False, batch_size=batch_size)
    finally:
        handle.close_sync()
    return stored_at(dsn)


@pytest.mark.parametrize("name", ["po", "xliff", "tmx", "mixed"])
@pytest.mark.parametrize("in_use", [False, True], ids=["empty", "in-use"])
@pytest.mark.parametrize("batch_size", [3, 5000])
def test_a_load_stores_what_the_row_record_road_stores(
    corpus, new_database, monkeypatch, name, in_use, batch_size
):
    doc = documents(corpus)[name]
    # In use: half the units are stored first, so the whole load merges those and copies the
    # others straight into the stored tables.
    loads = [first_half(doc), doc] if in_use else [doc]
    native = stored_after(new_database(), loads, batch_size)
    with monkeypatch.context() as patched:
        row_record_road(patched)
        by_records = stored_after(new_database(), loads, batch_size)
    assert native == by_records
    assert native["translation_units"]
    # What each document brings: inline codes from the corpus, comments from the mixed one.
    shown = ["unit_comments"] if name == "mixed" else ["unit_tags", "segment_parts"]
    assert all(native[table] for table in shown)


def sized_document(corpus):
    # Units of every size, with tags and parts (XLIFF), comments, meta and several targets.
    xliff = import_xliff(str(corpus / "xliff" / "glib20.pl.xlf"))
    data = dict(list(xliff.data.items())[:14])
    data.update(mixed_document().data)
    return BaseStructure(source_locale="en", target_locale="pl", data=data)


def record_batch_lengths(doc, batch_size, budget):
    found = loading._iter_load_batches(
        iter_serialized_units(doc), batch_size=batch_size, max_batch_bytes=budget
    )
    return [len(batch) for batch in found]


def native_batch_lengths(doc, batch_size, budget):
    walk = iter_serialized_units(doc)
    found = loading._walk_batches(walk, batch_size=batch_size, max_batch_bytes=budget)
    return [len(batch) for batch in found]


def measures(doc):
    from test_batching import row_bytes

    return [sum(map(row_bytes, (item.unit, *item.tags, *item.parts, *item.comments)))
            for item in iter_serialized_units(doc)]  # fmt: skip


@pytest.mark.parametrize("batch_size", [4, 100])
def test_native_batches_keep_the_count_and_the_byte_budget(corpus, batch_size):
    doc = sized_document(corpus)
    sizes = measures(doc)
    # Budgets that end the first batch at a row set's last byte, one byte short of it and one
    # past it: every row set's measure decides where a batch ends.
    ends = itertools.accumulate(sizes)
    budgets = {end + fit for end in ends for fit in (-1, 0, 1) if end + fit >= max(sizes)}
    for budget in sorted(budgets):
        expected = record_batch_lengths(doc, batch_size, budget)
        assert native_batch_lengths(doc, batch_size, budget) == expected, budget
        assert max(expected) <= batch_size


@pytest.mark.parametrize(("key", "shown"), [("k1", "'k1'"), ("it's", '"it\'s"')])
def test_a_row_set_over_the_budget_alone_is_refused_naming_its_unit(key, shown):
    doc = document([("small", "a", "b"), (key, "x" * 2000, "y")])
    size = measures(doc)[1]
    with pytest.raises(ValueError) as caught:
        iter_serialized_units(doc).take_batch(10, 1000)
    assert str(caught.value) == (
        f"translation-memory unit {shown} requires {size} serialized bytes; max_batch_bytes is 1000"
    )
