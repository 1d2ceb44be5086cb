"""Targets per locale: selection, per-locale copies and the two splits."""

import re
import tempfile
import threading
from pathlib import Path

import pytest
from unnamed_files import unnamed_file_sizes

from pavix.data import targets
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.importers import import_tmx
from pavix.io.atomic import AsyncExportCancelled

T = TranslationStatus
ENTRY = TargetData("entry", T.REVIEWED)
LEGACY = TargetData("x", T.TRANSLATED)  # the legacy target "x" of a TRANSLATED unit


def unit(target=None, targets=None, status=T.TRANSLATED, **fields):
    return Data("src", target, dict(targets or {}), status=status, **fields)


# ---------------------------------------------------------------------------------------
# Selection


@pytest.mark.parametrize(
    ("data", "locale", "selected", "text", "status"),
    [
        # With no locale the legacy target comes first, else the only entry.
        pytest.param(unit("x", {"de": ENTRY}), None, LEGACY, "x", T.TRANSLATED, id="legacy-first"),
        pytest.param(unit(None, {"de": ENTRY}), None, ENTRY, "entry", T.REVIEWED, id="one-entry"),
        pytest.param(unit(None, {"de": ENTRY}), "de", ENTRY, "entry", T.REVIEWED, id="by-locale"),
        pytest.param(
            unit("x", {"de": ENTRY}), "fr", LEGACY, "x", T.TRANSLATED, id="other-locale-legacy"
        ),
        # One locale however it is spelled; the document's own locale at another level of
        # detail is that locale's one entry of its language, any other is not.
        pytest.param(
            unit(None, {"de-DE": ENTRY}), "de_de", ENTRY, "entry", T.REVIEWED, id="spelled"
        ),
        pytest.param(
            unit(None, {"cs_cz": ENTRY}), "CS-CZ", ENTRY, "entry", T.REVIEWED, id="spelled-caps"
        ),
        pytest.param(
            unit(None, {"zh_hant_TW": ENTRY}),
            "ZH-Hant-tw",
            ENTRY,
            "entry",
            T.REVIEWED,
            id="spelled-script",
        ),
        pytest.param(
            unit(None, {"es_419": ENTRY}), "ES-419", ENTRY, "entry", T.REVIEWED, id="spelled-digits"
        ),
        pytest.param(
            unit(None, {"de-DE": ENTRY}), "de-DEU", None, None, T.TRANSLATED, id="spelled-longer"
        ),
        pytest.param(unit(None, {"de-DE": ENTRY}), "de", ENTRY, "entry", T.REVIEWED, id="region"),
        pytest.param(
            unit(None, {"de": ENTRY}), "de-AT", ENTRY, "entry", T.REVIEWED, id="more-detail"
        ),
        pytest.param(
            unit(None, {"de-DE": ENTRY, "de-AT": ENTRY}),
            "de",
            None,
            None,
            T.TRANSLATED,
            id="two-regions-none",
        ),
        pytest.param(unit(None, {"pt-PT": ENTRY}), "pt-BR", None, None, T.TRANSLATED, id="sibling"),
        pytest.param(
            unit("x", {"de": ENTRY, "fr": ENTRY}),
            None,
            TargetData("x", T.TRANSLATED),
            "x",
            T.TRANSLATED,
            id="two-entries-legacy",
        ),
        pytest.param(
            unit(None, {"de": ENTRY, "fr": ENTRY}), None, None, None, T.TRANSLATED, id="nothing"
        ),
        pytest.param(
            unit("x", {"de": TargetData(None)}),
            "de",
            TargetData(None),
            None,
            T.UNKNOWN,
            id="empty-entry-no-fallback",
        ),
        pytest.param(
            unit("x", {"de": TargetData(None)}),
            None,
            LEGACY,
            "x",
            T.TRANSLATED,
            id="legacy-before-empty-only-entry",
        ),
    ],
)
def test_selection_precedence(data, locale, selected, text, status):
    assert targets.selected_target(data, locale) == selected
    assert targets.target_text(data, locale) == text
    assert targets.target_status(data, locale) == status


def test_two_different_translations_of_the_locale_are_refused():
    # Both were given by the caller that made the unit: nothing tells which one to write.
    with pytest.raises(ValueError, match='^unit "u" holds two different translations for "de"'):
        targets.target_text(unit("x", {"de": ENTRY}), "de", unit_id="u")


def test_a_legacy_target_of_another_locale_gives_way():
    # The document's target locale is "fr": its legacy target does not speak for "de".
    assert targets.target_text(unit("x", {"de": ENTRY}), "de", document_locale="fr") == "entry"


@pytest.mark.parametrize("document_locale", [None, "fr"])
def test_another_level_of_detail_speaks_only_for_the_documents_own_locale(document_locale):
    # "de-DE" is the translation of a document in "de", not of "de" written from another one.
    data = unit(None, {"de-DE": ENTRY})
    assert targets.target_text(data, "de", document_locale=document_locale) is None
    assert targets.target_text(data, "de", document_locale="de") == "entry"


def test_selected_entry_is_the_unit_own_record():
    data = unit(None, {"de": ENTRY})
    assert targets.selected_target(data, None) is data.targets["de"]
    assert targets.get_target(data, "de") is data.targets["de"]
    assert targets.get_target(data, "DE") is None


@pytest.mark.parametrize(
    ("data", "expected"),
    [(unit(""), True), (unit(None, {"de": ENTRY}), True), (unit(None), False)],
)
def test_has_targets(data, expected):
    assert targets.has_targets(data) is expected


@pytest.mark.parametrize(
    ("call", "arguments"),
    [
        (targets.selected_target, (unit(), 1)),
        (targets.target_text, ("not a unit", None)),
        (targets.get_target, (unit(), None)),
        # A unit of the document that is no unit, met as the split copies it onto the locale.
        (targets.split_targets, (BaseStructure("en", None, {"a": unit(), "b": "B"}), ("de",))),
        (targets.select_target, (BaseStructure("en", None, {"b": "B"}), "de")),
    ],
)
def test_wrong_kinds_are_type_errors(call, arguments):
    with pytest.raises(TypeError):
        call(*arguments)


def test_unique_locales_keep_blanks_and_first_occurrence():
    assert targets._unique_locales(("fr", "", "de", "fr", " ")) == ("fr", "de", " ")


# ---------------------------------------------------------------------------------------
# Copies


def rich_unit():
    bold = TieData("1", TieType.B_OPEN, attributes={"class": "x"}, original_name="b")
    return Data(
        "src",
        "legacy",
        {
            "de": TargetData(
                "ziel",
                T.UNKNOWN,
                tags=TargetTags({"9": TieData("9", TieType.I_OPEN)}, [CodePart("9")]),
                meta=Meta(usage_count=0, extensions={"a": "1"}),
                comments=[Comment("de note", origin=Origin(project="p"))],
                extensions={"k": "target"},
            )
        },
        plural=Plural("one", 1, extensions={"p": "1"}),
        tags=Tags({"1": bold}, {"2": TieData("2", TieType.BR)}, [CodePart("1")], [CodePart("2")]),
        meta=Meta(usage_count=5, extensions={"a": "2", "b": "3"}),
        status=T.APPROVED,
        comments=[Comment("unit note", origin=Origin(system="s", extensions={"o": "1"}))],
        previous_context=AdjacentContext("p", "prev", extensions={"c": "1"}),
        next_context=AdjacentContext("n", "next"),
        extensions={"k": "unit", "z": "1"},
    )


def test_copy_onto_an_entry_merges_it_into_the_legacy_fields():
    source = rich_unit()
    copy = targets._clone_for_target(source, source.targets["de"], keep_legacy=False)
    assert copy.target == "ziel"
    assert copy.targets == {}
    assert copy.status is T.APPROVED  # an unknown target status leaves the unit's
    assert copy.meta == Meta(usage_count=0, extensions={"a": "1", "b": "3"})
    assert copy.comments == [Comment("de note", origin=Origin(project="p"))]
    assert copy.extensions == {"k": "target", "z": "1"}
    assert copy.tags == Tags(
        source.tags.source_tag_map,
        {"9": TieData("9", TieType.I_OPEN)},
        [CodePart("1")],
        [CodePart("9")],
    )


@pytest.mark.parametrize(
    ("selected", "keep_legacy", "target", "status", "target_side"),
    [
        pytest.param(None, True, "legacy", T.APPROVED, True, id="legacy-kept"),
        pytest.param(None, False, None, T.NEW, False, id="nothing-left-is-new"),
        pytest.param(TargetData("t", T.REVIEWED), True, "t", T.REVIEWED, False, id="entry-wins"),
        pytest.param(TargetData(None), False, None, T.APPROVED, False, id="empty-entry"),
    ],
)
def test_copy_target_status_and_tag_side(selected, keep_legacy, target, status, target_side):
    source = rich_unit()
    copy = targets._clone_for_target(source, selected, keep_legacy=keep_legacy)
    assert (copy.target, copy.status) == (target, status)
    assert copy.tags.source_tag_map == source.tags.source_tag_map
    assert bool(copy.tags.target_tag_map) is target_side
    assert bool(copy.tags.target_parts) is target_side


def test_copy_without_tags_gets_a_target_side_only():
    source = Data("s", targets={"de": TargetData("t", tags=TargetTags({}, [TextPart("t")]))})
    copy = targets._clone_for_target(source, source.targets["de"], keep_legacy=False)
    assert copy.tags == Tags({}, {}, [], [TextPart("t")])


def mutate(data):
    data.tags.source_tag_map["1"].attributes["class"] = "changed"
    data.tags.source_tag_map["new"] = TieData("new", TieType.BR)
    data.tags.source_parts.append(TextPart("more"))
    data.tags.source_parts[0].ref = "other"
    data.comments[0].origin.extensions["o"] = "changed"
    data.comments.append(Comment("more"))
    data.meta.extensions["a"] = "changed"
    data.plural.extensions["p"] = "changed"
    data.previous_context.extensions["c"] = "changed"
    data.extensions["z"] = "changed"


@pytest.mark.parametrize("selected", [None, "de"])
def test_copies_share_no_list_or_map_with_their_source(selected):
    source, pristine = rich_unit(), rich_unit()
    entry = None if selected is None else source.targets[selected]
    copy = targets._clone_for_target(source, entry, keep_legacy=True)
    before = targets._clone_for_target(
        pristine, None if entry is None else pristine.targets["de"], keep_legacy=True
    )
    mutate(copy)
    assert source == pristine
    mutate(source)
    assert copy != before  # the copy was changed by its own mutation only
    mutate(pristine)
    assert source == pristine


# ---------------------------------------------------------------------------------------
# In-memory split


def document(data, target_locale=None, target_locales=()):
    return BaseStructure(
        source_locale="en",
        target_locale=target_locale,
        data=data,
        target_locales=target_locales,
        extensions={"input_format": "test"},
    )


LEGACY_DOC = {"u": unit("x")}
MIXED = {
    "both": unit(None, {"de": TargetData("de1"), "fr": TargetData("fr1")}),
    "fr": unit(None, {"fr": TargetData("fr2")}),
    "none": unit(None),
}
OTHER = TargetData("other", T.REVIEWED)
# (name, units, the document's target locale, the split by the locales the document finds)
DETAIL_SPLITS = [
    (
        "region-of-the-document-locale",
        {"a": unit(None, {"sl-SI": ENTRY}), "b": unit(None)},
        "sl",
        {"sl": {"a": ("entry", T.REVIEWED), "b": (None, T.NEW)}},
    ),
    (
        "region-beside-the-locale",
        {"a": unit(None, {"sl-SI": ENTRY}), "b": unit(None, {"sl": OTHER, "sl-SI": ENTRY})},
        "sl",
        {
            "sl": {"a": ("entry", T.REVIEWED), "b": ("other", T.REVIEWED)},
            "sl-SI": {"a": ("entry", T.REVIEWED), "b": ("entry", T.REVIEWED)},
        },
    ),
    (
        "no-document-locale",
        {"a": unit(None, {"sl-SI": ENTRY}), "b": unit(None, {"sl": OTHER})},
        None,
        {
            "sl-SI": {"a": ("entry", T.REVIEWED), "b": (None, T.NEW)},
            "sl": {"a": (None, T.NEW), "b": ("other", T.REVIEWED)},
        },
    ),
]


@pytest.mark.parametrize(
    ("data", "target_locale", "target_locales", "requested", "include_missing", "expected"),
    [
        pytest.param(
            LEGACY_DOC,
            "de",
            (),
            ("de", "fr"),
            True,
            {"de": {"u": ("x", T.TRANSLATED)}, "fr": {"u": (None, T.NEW)}},
            id="legacy-only-in-its-locale",
        ),
        pytest.param(
            LEGACY_DOC,
            "de",
            (),
            ("de", "fr"),
            False,
            {"de": {"u": ("x", T.TRANSLATED)}, "fr": {}},
            id="missing-left-out",
        ),
        # A document without a target locale: its legacy targets speak for every locale.
        pytest.param(
            LEGACY_DOC,
            None,
            ("de", "fr"),
            (),
            False,
            {"de": {"u": ("x", T.TRANSLATED)}, "fr": {"u": ("x", T.TRANSLATED)}},
            id="no-document-locale",
        ),
        pytest.param(
            LEGACY_DOC,
            None,
            ("de",),
            (),
            True,
            {"de": {"u": ("x", T.TRANSLATED)}},
            id="only-listed-locale-is-legacy",
        ),
        pytest.param(
            {"u": unit("entry", {"de": TargetData("entry", T.REVIEWED)})},
            "de",
            (),
            (),
            True,
            {"de": {"u": ("entry", T.REVIEWED)}},
            id="entry-wins-over-equal-legacy",
        ),
        pytest.param(
            MIXED,
            None,
            (),
            ("de", "fr"),
            False,
            {
                "de": {"both": ("de1", T.TRANSLATED)},
                "fr": {"both": ("fr1", T.TRANSLATED), "fr": ("fr2", T.TRANSLATED)},
            },
            id="entries-only",
        ),
        pytest.param({}, None, (), (), True, {}, id="nothing-to-split"),
        pytest.param(
            {"u": unit(None, {"es": ENTRY, "fr": ENTRY})},
            "de",
            ("fr",),
            (),
            True,
            {
                "fr": {"u": ("entry", T.REVIEWED)},
                "de": {"u": (None, T.NEW)},
                "es": {"u": ("entry", T.REVIEWED)},
            },
            id="document-locale-order",
        ),
        pytest.param(
            LEGACY_DOC,
            "de",
            (),
            ("de", "de", "fr"),
            True,
            {"de": {"u": ("x", T.TRANSLATED)}, "fr": {"u": (None, T.NEW)}},
            id="repeated-request",
        ),
        # The document's locale spelt at another level of detail is that locale, unless a
        # unit holds both; without a document locale each is a locale of its own.
        *(
            pytest.param(data, target_locale, (), (), True, expected, id=name)
            for name, data, target_locale, expected in DETAIL_SPLITS
        ),
    ],
)
def test_in_memory_split(data, target_locale, target_locales, requested, include_missing, expected):
    source = document(data, target_locale, target_locales)
    split = source.split_targets(requested, include_missing=include_missing)
    assert list(split) == list(expected)
    got = {
        locale: {uid: (d.target, d.status) for uid, d in doc.data.items()}
        for locale, doc in split.items()
    }
    assert got == expected
    for locale, doc in split.items():
        assert doc.target_locale == locale and doc.target_locales == (locale,)
        assert all(not unit.targets for unit in doc.data.values())


def test_select_target_header_and_independence():
    source = document({"u": rich_unit()}, "de")
    selected = targets.select_target(source, "pt_BR")
    assert (selected.target_language, selected.target_languages) == ("pt", ("pt",))
    assert list(selected.data) == ["u"]
    selected.extensions["new"] = "1"
    mutate(selected.data["u"])
    assert source == document({"u": rich_unit()}, "de")


@pytest.mark.parametrize("blank", ["", "  ", "\u3000"])
def test_blank_requested_locale_is_refused(blank):
    with pytest.raises(ValueError, match="target locales cannot contain an empty value"):
        targets.split_targets(document({}), ("de", blank))


def test_locale_limit():
    many = tuple(f"l{i}" for i in range(targets._MAX_SPLIT_TARGET_LOCALES))
    assert len(targets.split_targets(document({}), many)) == 256
    assert len(targets.split_targets(document({}), ("de",) * 300)) == 1
    with pytest.raises(ValueError, match="target split supports at most 256 locales"):
        targets.split_targets(document({}), (*many, "one-more"))


# ---------------------------------------------------------------------------------------
# Streaming split


def streaming(pairs, target_locale=None, target_locales=(), closed=None):
    items = iter(pairs)

    class Items:
        def __iter__(self):
            return self

        def __next__(self):
            return next(items)

        def close(self):
            if closed is not None:
                closed.append(True)

    return StreamingStructure(
        source_locale="en",
        target_locale=target_locale,
        items=Items(),
        target_locales=target_locales,
        extensions={"input_format": "test"},
    )


def temporary_entries():
    return set(Path(tempfile.gettempdir()).iterdir())


@pytest.fixture
def no_leftover_spools(tmp_path, monkeypatch):
    # A temp folder of the test's own: other tests and workers make spools at the same time.
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    unnamed = set(unnamed_file_sizes())
    yield
    assert temporary_entries() == set()
    assert set(unnamed_file_sizes()) <= unnamed  # every spool file is closed


@pytest.fixture
def multi_target_tmx(corpus):
    """The corpus TMX with two more target locales made from its own targets."""
    source = import_tmx(str(corpus / "tmx" / "glib20.pl.tmx"))
    for index, data in enumerate(source.data.values()):
        if data.target is not None:
            data.targets["fr"] = TargetData(data.target.upper(), T.REVIEWED)
            if index % 3:
                data.targets["de-DE"] = TargetData(f"de {index}")
    source.target_locales = ("pl", "fr", "de-DE")
    return source


def as_streaming(source):
    return StreamingStructure(
        source_locale=source.source_locale,
        target_locale=source.target_locale,
        items=iter(list(source.data.items())),
        target_locales=source.target_locales,
        format_version=source.format_version,
        export_origin=source.export_origin,
        export_timestamp=source.export_timestamp,
        source_language=source.source_language,
        target_language=source.target_language,
        target_languages=source.target_languages,
        extensions=dict(source.extensions),
    )


@pytest.mark.parametrize(("data", "target_locale"), [(d, t) for _n, d, t, _e in DETAIL_SPLITS])
def test_streaming_split_finds_the_locales_the_in_memory_split_finds(data, target_locale):
    expected = document(data, target_locale, ()).split_targets()
    with targets.StreamingTargetSplit(as_streaming(document(data, target_locale, ()))) as split:
        got = {
            locale: {uid: (d.target, d.status) for uid, d in doc.items}
            for locale, doc in split.items()
        }
    assert got == {
        locale: {uid: (d.target, d.status) for uid, d in doc.data.items()}
        for locale, doc in expected.items()
    }


def header(doc):
    return (
        doc.source_locale,
        doc.target_locale,
        tuple(doc.target_locales),
        doc.format_version,
        doc.export_origin,
        doc.export_timestamp,
        doc.source_language,
        doc.target_language,
        tuple(doc.target_languages),
        doc.extensions,
    )


@pytest.mark.parametrize(
    "requested",
    [(), ("fr", "pl"), tuple(f"x{i}" for i in range(33)) + ("fr",)],
    ids=["discovered", "direct", "through-source-file"],
)
@pytest.mark.parametrize("include_missing", [True, False])
def test_streaming_split_equals_in_memory_split(
    multi_target_tmx, no_leftover_spools, requested, include_missing
):
    expected = targets.split_targets(multi_target_tmx, requested, include_missing=include_missing)
    split = targets.StreamingTargetSplit(
        as_streaming(multi_target_tmx), requested, include_missing=include_missing
    )
    with split as documents:
        assert list(documents) == list(expected)
        for locale, doc in documents.items():
            assert header(doc) == header(expected[locale])
            assert list(doc.items) == list(expected[locale].data.items())
            assert list(doc.items) == list(expected[locale].data.items())  # read again


def test_spool_files_follow_the_strategy(no_leftover_spools):
    """One spool file per locale, and one more for the source past the direct limit: files
    without a name, so the temporary folder stays empty even while the split is open."""
    pairs = [("u", unit(None, {"de": ENTRY}))]
    before = set(unnamed_file_sizes())
    direct = tuple(f"l{i}" for i in range(32))
    split = targets.StreamingTargetSplit(streaming(pairs), direct)
    with split as documents:
        assert len(set(unnamed_file_sizes()) - before) == 32
        assert temporary_entries() == set()
        with pytest.raises(RuntimeError, match="streaming target split has no spooled source"):
            split._source_stream()
    assert set(unnamed_file_sizes()) - before == set()
    many = tuple(f"l{i}" for i in range(33))
    split = targets.StreamingTargetSplit(streaming(pairs), many)
    with split as documents:
        assert len(set(unnamed_file_sizes()) - before) == 34
        assert temporary_entries() == set()
        assert list(split._source_stream().items) == pairs
        assert [unit_id for unit_id, _ in documents["l0"].items] == ["u"]
    assert set(unnamed_file_sizes()) - before == set()


def test_split_failure_removes_the_spool(no_leftover_spools):
    closed = []
    pairs = [("u", unit(None, {"de": ENTRY})), ("u", unit(None))]  # a repeated unit id
    for requested in [("de",), ()]:
        closed.clear()
        split = targets.StreamingTargetSplit(streaming(pairs, closed=closed), requested)
        with pytest.raises(Exception, match="u"):
            split.__enter__()
        assert closed == [True]
        with pytest.raises(RuntimeError, match="cannot be reused"):
            split.__enter__()


def test_too_many_discovered_locales(no_leftover_spools):
    pairs = [(f"u{i}", unit(None, {f"l{i}": ENTRY})) for i in range(257)]
    with pytest.raises(ValueError, match="at most 256 locales"):
        targets.StreamingTargetSplit(streaming(pairs)).__enter__()


@pytest.mark.parametrize("requested", [("de",), ()], ids=["direct", "through-source-file"])
def test_cancelled_split_raises_and_removes_the_spool(no_leftover_spools, requested):
    event = threading.Event()
    event.set()
    pairs = [("u", unit(None, {"de": ENTRY}))]
    split = targets.StreamingTargetSplit(streaming(pairs), requested, _cancellation=event)
    with pytest.raises(AsyncExportCancelled):
        split.__enter__()


def test_read_cut_short_by_closing_raises(no_leftover_spools):
    pairs = [(f"u{i}", unit(None, {"de": ENTRY})) for i in range(3)]
    split = targets.StreamingTargetSplit(streaming(pairs), ("de",))
    documents = split.__enter__()
    reading = iter(documents["de"].items)
    assert next(reading)[0] == "u0"
    split.close()
    with pytest.raises(RuntimeError, match="closed while its documents were being read"):
        next(reading)
    with pytest.raises(FileNotFoundError, match=re.escape(str(documents["de"].items._path))):
        next(iter(documents["de"].items))
    assert split._active_iterators == set()


def test_split_states():
    split = targets.StreamingTargetSplit(streaming([]), ("de",))
    split.close()  # a new split stays enterable
    with split:
        with pytest.raises(RuntimeError, match="already open"):
            split.__enter__()
    split.close()
    with pytest.raises(RuntimeError, match="cannot be reused"):
        split.__enter__()


def test_direct_split_aborts_every_writer(monkeypatch, no_leftover_spools):
    import pavix._nativeformat as native

    created, aborted = [], []

    class RecordingWriter:
        def __init__(self, path, *header):
            self._writer = native_writer(path, *header)
            self.path = path
            created.append(path)

        def _write_projected(self, unit_id, data, *projection):
            if unit_id == "b":
                raise KeyError("boom")
            return self._writer._write_projected(unit_id, data, *projection)

        def close(self):
            self._writer.close()

        def abort(self):
            aborted.append(self.path)
            self._writer.abort()

    native_writer = native.PavixWriter
    monkeypatch.setattr(native, "PavixWriter", RecordingWriter)
    pairs = [("a", unit("x")), ("b", unit("y"))]
    with pytest.raises(KeyError, match="boom"):
        targets.StreamingTargetSplit(streaming(pairs), ("de", "fr")).__enter__()
    assert len(created) == 2 and aborted == created
