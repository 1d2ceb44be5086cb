"""Collecting extracted units into documents, merging, streams read one unit ahead."""

import subprocess
import sys

import pytest
from importer_doubles import ClosableUnits, unit, xliff_copy

from pavix import importers
from pavix._reading.projection import _projection_options
from pavix.data.structure import (
    Data,
    Meta,
    Plural,
    Tags,
    TargetData,
    TextPart,
    TranslationStatus,
)
from pavix.types.content import TagSyntax, UnsupportedTagPolicy


def collect(pairs, **options):
    return importers._collect_items(pairs, "Parsing X", False, **options)


def test_a_repeated_id_merges_into_the_first_unit_in_its_place():
    first = unit("", extensions={"a": "1", "b": "1"})
    second = unit("Hello", target="Hallo", targets={"de": "Hallo", "fr": "Salut"})
    first.targets["de"] = TargetData(text="old")
    middle = unit("Middle")
    collected = collect([("x", first), ("m", middle), ("x", second)])
    assert list(collected) == ["x", "m"]
    merged = collected["x"]
    assert merged is first
    assert (merged.source, merged.target) == ("Hello", "Hallo")
    assert {locale: t.text for locale, t in merged.targets.items()} == {
        "de": "Hallo",
        "fr": "Salut",
    }


def test_a_complete_unit_keeps_its_texts_and_gains_targets_and_extensions():
    first = unit("One", target="Eins", extensions={"k": "first", "only": "1"})
    second = unit("Other", target="Andere", targets={"fr": "Un"}, extensions={"k": "second"})
    merged = collect([("x", first), ("x", second)])["x"]
    assert (merged.source, merged.target) == ("One", "Eins")
    assert list(merged.targets) == ["fr"]
    assert merged.extensions == {"k": "second", "only": "1"}


@pytest.mark.parametrize(
    ("existing_comments", "incoming_comments", "kept"),
    [([], ["incoming"], ["incoming"]), (["own"], ["incoming"], ["own"]), (["own"], [], ["own"])],
)
def test_comments_are_taken_only_when_the_unit_has_none(existing_comments, incoming_comments, kept):
    from pavix.data.structure import Comment

    first = unit("s", comments=[Comment(context=c) for c in existing_comments])
    second = unit("s", comments=[Comment(context=c) for c in incoming_comments])
    merged = collect([("x", first), ("x", second)])["x"]
    assert [c.context for c in merged.comments] == kept


OWN_TAGS = Tags(source_parts=[TextPart(value="own")])
INCOMING_TAGS = Tags(source_parts=[TextPart(value="incoming")])


# The merge of a repeated id, field by field: a field of the first copy is filled from the
# later copy only when it is empty; targets and extensions are put in entry by entry.
@pytest.mark.parametrize(
    ("field", "existing", "incoming", "merged"),
    [
        ("source", "", "in", "in"),
        ("source", "own", "in", "own"),
        ("source", "own", "", "own"),
        ("target", None, "in", "in"),
        ("target", "own", "in", "own"),
        ("target", "", "in", ""),
        ("target", "own", None, "own"),
        ("tags", None, INCOMING_TAGS, INCOMING_TAGS),
        ("tags", OWN_TAGS, INCOMING_TAGS, OWN_TAGS),
        ("tags", OWN_TAGS, None, OWN_TAGS),
        ("targets", {"de": "d"}, {"de": "x", "fr": "f"}, {"de": "x", "fr": "f"}),
        ("targets", {"de": "d"}, {}, {"de": "d"}),
        ("extensions", {"k": "1", "o": "1"}, {"k": "2", "n": "2"}, {"k": "2", "o": "1", "n": "2"}),
        ("status", TranslationStatus.NEW, TranslationStatus.REVIEWED, TranslationStatus.NEW),
        ("plural", None, Plural(variant="one"), None),
        ("meta", Meta(usage_count=1), Meta(usage_count=3), Meta(usage_count=1)),
    ],
)
def test_merging_a_repeated_id_field_by_field(field, existing, incoming, merged):
    def made(value):
        if field == "targets":
            return Data(source="s", targets={k: TargetData(text=v) for k, v in value.items()})
        return Data(**{"source": "s", field: value})

    first, second = made(existing), made(incoming)
    result = getattr(collect([("x", first), ("x", second)])["x"], field)
    if field == "targets":
        result = {locale: target.text for locale, target in result.items()}
    assert result == merged


def test_the_same_object_twice_is_stored_once_and_not_merged_with_itself():
    data = unit("s", targets={"de": "d"}, extensions={"k": "v"})
    collected = collect([("x", data), ("x", data)])
    assert collected == {"x": data}
    assert list(data.targets) == ["de"]


@pytest.mark.parametrize("merge_xliff", [True, False])
def test_xliff_copies_merge_only_when_asked(merge_xliff):
    pairs = [
        ("u1", xliff_copy("1", "Hello", "de", "Hallo")),
        ("u2", xliff_copy("1", "Hello", "fr", "Salut")),
    ]
    collected = collect(pairs, merge_xliff=merge_xliff)
    if merge_xliff:
        assert list(collected) == ["u1"]
        assert {loc: t.text for loc, t in collected["u1"].targets.items()} == {
            "de": "Hallo",
            "fr": "Salut",
        }
    else:
        assert list(collected) == ["u1", "u2"]


@pytest.mark.parametrize(
    ("extensions", "source", "identity"),
    [
        ({}, "s", None),
        ({"unit_id": "", "resource_index": "0"}, "s", None),
        ({"unit_id": "7"}, "s", None),
        ({"unit_id": "7", "resource_index": "3"}, "s", ("", "7", "s")),
        ({"unit_id": "7", "resource_index": "", "resource": "f.po"}, "s", ("f.po", "7", "s")),
        ({"unit_id": "7", "segment_id": "2", "resource_index": "0"}, "t", ("", "7:2", "t")),
        ({"unit_id": "7", "segment_id": "", "resource_index": "0"}, "t", ("", "7", "t")),
    ],
)
def test_merge_identity(extensions, source, identity):
    assert importers._xliff_merge_identity(unit(source, extensions=extensions)) == identity


@pytest.mark.parametrize(
    ("existing", "incoming", "accepted"),
    [
        (unit("s", targets={"de": "d"}), unit("s", targets={"fr": "f"}), True),
        (unit("s", targets={"de": "d"}), unit("s"), True),
        (unit("s", targets={"de": "d"}), unit("s", targets={"de": "x", "fr": "f"}), False),
        (unit("s", target="t", targets={"de": "d"}), unit("s", targets={"fr": "f"}), False),
        (unit("s", targets={"de": "d"}), unit("s", target="t", targets={"fr": "f"}), False),
        (unit("s"), unit("s"), False),
    ],
    ids=[
        "disjoint",
        "incoming-empty",
        "shared-locale",
        "legacy-existing",
        "legacy-incoming",
        "both-empty",
    ],
)
def test_merge_test(existing, incoming, accepted):
    assert importers._can_merge_xliff_targets(existing, incoming) is accepted


def test_three_copies_the_third_merges_into_the_first_the_second_stays_alone():
    first = xliff_copy("1", "Hello", "de", "Hallo")
    second = xliff_copy("1", "Hello", "de", "Servus")
    third = xliff_copy("1", "Hello", "fr", "Salut")
    third.extensions["resource_index"] = "2"
    data = {"a": first, "b": second, "c": third}
    merged = importers._merge_xliff_identities(data)
    assert list(merged) == ["a", "b"]
    assert sorted(merged["a"].targets) == ["de", "fr"]
    assert list(merged["b"].targets) == ["de"]
    assert merged["a"].extensions["resource_index"] == "2"  # the last merged copy's value
    assert list(data) == ["a", "b", "c"]  # the map given is left as it was


@pytest.mark.parametrize(
    "other",
    [
        xliff_copy("2", "Hello", "fr", "Salut"),
        xliff_copy("1", "Hello", "fr", "Salut", resource="b.po"),
        xliff_copy("1", "Bye", "fr", "Salut"),
        xliff_copy("1", "Hello", "fr", "Salut", segment_id="s2"),
    ],
    ids=["unit-id", "resource", "source", "segment"],
)
def test_copies_that_differ_in_identity_stay_apart(other):
    merged = importers._merge_xliff_identities(
        {"a": xliff_copy("1", "Hello", "de", "Hallo"), "b": other}
    )
    assert list(merged) == ["a", "b"]


def test_a_failing_reader_closes_the_bar_then_the_reader_and_raises(bars):
    pairs = [(f"u{i}", unit(str(i))) for i in range(5)]
    source = ClosableUnits(pairs, fail_at=2, events=bars.events)
    with pytest.raises(RuntimeError, match="reader failed at 2"):
        importers._collect_items(source, "Parsing X", True)
    assert bars.events == [("closed", "Parsing X"), ("closed", "source")]
    assert bars[0].n == 2  # the units read before the failure were counted
    assert source.closed == 1


@pytest.mark.parametrize("count", [0, 1, 5000])
def test_the_bar_ends_on_the_exact_count_and_is_not_told_per_unit(bars, count):
    pairs = [(f"u{i}", unit(str(i))) for i in range(count)]
    importers._collect_items(pairs, "Parsing Y", True)
    (bar,) = bars
    assert (bar.desc, bar.n, bar.closed) == ("Parsing Y", count, True)
    assert len(bar.updates) <= max(1, count // 32)


def test_without_progress_no_bar_is_opened(bars):
    importers._collect_items([("a", unit("a"))], "Parsing Y", False)
    assert bars == []


def test_a_real_bar_is_drawn_on_standard_error_once_the_import_runs_long_enough(
    capsys, monkeypatch
):
    from pavix._reading import options as _options

    monkeypatch.setattr(_options, "_BAR_DELAY", 0.0)
    importers._collect_items([(f"u{i}", unit(str(i))) for i in range(7)], "Parsing Z", True)
    captured = capsys.readouterr()
    assert captured.out == ""
    assert "Parsing Z" in captured.err and "7units" in captured.err.replace(" ", "")


def test_a_restarted_bar_counts_from_zero_and_closes_once(capsys, monkeypatch):
    from pavix._reading import options as _options

    monkeypatch.setattr(_options, "_BAR_DELAY", 0.0)
    bar = _options._progress_bar("Parsing R")
    bar.update(5)
    bar.restart()
    bar.update(3)
    bar.close()
    bar.close()
    assert bar.n == 3
    drawn = capsys.readouterr().err.split("\r")
    assert drawn[1].startswith("Parsing R: 5units") and drawn[-1].startswith("Parsing R: 3units")


SHORT_FILES = {
    "import_po": ("c.po", 'msgid ""\nmsgstr ""\n\nmsgid "a"\nmsgstr "b"\n'),
    "import_tmx": (
        "c.tmx",
        '<tmx version="1.4"><header srclang="en"/><body><tu><tuv xml:lang="en"><seg>a</seg>'
        '</tuv><tuv xml:lang="pl"><seg>b</seg></tuv></tu></body></tmx>',
    ),
    "import_xliff": (
        "c.xlf",
        '<xliff version="1.2"><file original="f" source-language="en" target-language="pl">'
        '<body><trans-unit id="1"><source>a</source><target>b</target></trans-unit>'
        "</body></file></xliff>",
    ),
}


@pytest.mark.parametrize("function", list(SHORT_FILES))
def test_a_short_import_draws_no_bar_and_never_loads_the_bar_library(tmp_path, function):
    # In an interpreter of its own, so that no other test has loaded tqdm already.
    name, text = SHORT_FILES[function]
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    script = (
        "import sys\n"
        "from pavix._reading import options as _options\n"
        f"from pavix.importers import {function}\n"
        "_options._BAR_DELAY = 3600.0\n"
        f"assert len({function}({str(path)!r}).data) == 1\n"
        "print('tqdm' in sys.modules)\n"
    )
    done = subprocess.run(
        [sys.executable, "-c", script], capture_output=True, text=True, check=True
    )
    assert done.stdout.strip() == "False" and done.stderr == ""


def test_a_pair_that_is_not_a_pair_is_refused():
    with pytest.raises(TypeError, match="tuple"):
        collect(["not a pair"])


def test_prime_items_reads_the_first_unit_now_and_closes_the_source_with_the_sequence():
    source = ClosableUnits([("a", unit("A")), ("b", unit("B"))])
    primed = importers._prime_items(source)
    assert source.taken == 1
    assert [unit_id for unit_id, _ in primed] == ["a", "b"]
    assert source.closed == 1


def test_prime_items_over_nothing_gives_an_empty_iterator():
    source = ClosableUnits([])
    assert list(importers._prime_items(source)) == []


def test_a_primed_sequence_closed_early_closes_its_source_once():
    source = ClosableUnits([("a", unit("A")), ("b", unit("B"))])
    primed = importers._prime_items(source)
    assert next(primed)[0] == "a"
    primed.close()
    primed.close()
    assert source.closed == 1
    assert list(primed) == []


def test_a_primed_sequence_closes_its_source_when_reading_fails():
    source = ClosableUnits([("a", unit("A")), ("b", unit("B"))], fail_at=1)
    primed = importers._prime_items(source)
    next(primed)
    with pytest.raises(RuntimeError):
        next(primed)
    assert source.closed == 1


def test_prime_items_lets_an_error_of_the_first_read_through():
    with pytest.raises(RuntimeError):
        importers._prime_items(ClosableUnits([("a", unit("A"))], fail_at=0))


@pytest.mark.parametrize(
    ("count", "size", "lengths"), [(5, 2, [2, 2, 1]), (4, 2, [2, 2]), (0, 3, [])]
)
def test_batches(count, size, lengths):
    pairs = [(str(i), unit(str(i))) for i in range(count)]
    batches = list(importers._iter_batches(pairs, size))
    assert [len(batch) for batch in batches] == lengths
    assert [pair for batch in batches for pair in batch] == pairs


def test_a_batch_size_below_one_fails_when_first_advanced():
    batches = importers._iter_batches([], 0)
    with pytest.raises(ValueError, match="^batch_size must be at least 1$"):
        next(batches)


def test_counting_items_counts_what_was_handed_out_across_passes():
    source = iter([(str(i), unit(str(i))) for i in range(5)])
    counting = importers._CountingItems(source)
    first_pass = iter(counting)
    next(first_pass)
    next(first_pass)
    assert counting.count == 2
    assert len(list(counting)) == 3
    assert counting.count == 5
    assert counting._items is source


@pytest.mark.parametrize(
    ("extensions", "syntax"),
    [
        ({}, TagSyntax.HTML),
        ({"input_format": "po"}, TagSyntax.HTML),
        ({"input_format": "csv"}, TagSyntax.HTML),
        ({"input_format": "tmx"}, TagSyntax.TMX_14),
        ({"input_format": "idml"}, TagSyntax.IDML),
        ({"input_format": "docx"}, TagSyntax.DOCX),
        ({"input_format": "pptx"}, TagSyntax.PPTX),
        ({"input_format": "xliff"}, TagSyntax.XLIFF_12),
        ({"input_format": "xliff", "xliff_version": "2.0"}, TagSyntax.XLIFF_20),
        ({"input_format": "xliff", "xliff_version": "2.1"}, TagSyntax.XLIFF_21),
        ({"input_format": "xliff", "xliff_version": "2.15"}, TagSyntax.XLIFF_21),
        ({"input_format": "xliff", "xliff_version": "2"}, TagSyntax.XLIFF_20),
        ({"input_format": "xliff", "xliff_version": "1.2"}, TagSyntax.XLIFF_12),
    ],
)
def test_native_syntax_from_document_extensions(extensions, syntax):
    assert importers._native_syntax_for_extensions(extensions) is syntax


@pytest.mark.parametrize(
    "extensions", [{"input_format": 3}, {"input_format": "xliff", "xliff_version": 2}]
)
def test_a_native_syntax_entry_that_is_not_text_is_a_type_error(extensions):
    with pytest.raises(TypeError):
        importers._native_syntax_for_extensions(extensions)


def test_streaming_structure_hands_over_the_same_objects():
    from pavix.data.structure import BaseStructure

    extensions = {"k": "v"}
    metadata = BaseStructure(
        source_locale="en",
        target_locale=None,
        data={},
        extensions=extensions,
        target_locales=("de",),
    )
    items = iter(())
    stream = importers._streaming_structure(metadata, items)
    # The items are handed over inside the wrapper that lets them be read once.
    assert stream.items._items is items and stream.extensions is extensions
    assert stream.target_locales == ("de",)


def test_projecting_a_materialized_document_replaces_its_units_and_nothing_else():
    from pavix.data.structure import BaseStructure

    units = {"a": Data(source="Hello %s"), "b": Data(source="plain")}
    document = BaseStructure(source_locale="en", target_locale=None, data=units, export_origin="x")
    options = _projection_options(
        include_tags=True,
        tag_syntax=TagSyntax.HTML,
        unsupported_tags=UnsupportedTagPolicy.ERROR,
        runtime_placeholders=True,
        inline_placeholders=True,
        placeholder_syntaxes=None,
    )
    assert importers._project_materialized(document, options, TagSyntax.HTML) is document
    assert list(document.data) == ["a", "b"] and document.data is not units
    assert document.export_origin == "x"
    assert document.data["a"].tags is not None  # the printf placeholder became an inline code
