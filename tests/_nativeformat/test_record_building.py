"""Building data-model objects from native records: the public classes, called the same way
each time, looked up anew for every batch."""

import dataclasses
import enum
import subprocess
import sys

import pytest

from pavix import _nativeformat as native
from pavix.data import structure, tag_types
from pavix.data.structure import (
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    Tags,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType

# The declared field order of every class the native side builds and reads: the order the
# records mirror and the readers and writers follow, a contract between the two extensions.
FIELD_ORDER = {
    structure.BaseStructure: (
        "source_locale target_locale data target_locales format_version export_origin "
        "export_timestamp source_language target_language target_languages extensions"
    ),
    structure.Data: (
        "source target targets plural tags meta status comments previous_context next_context "
        "extensions"
    ),
    structure.TargetData: "text status tags plural meta comments extensions",
    structure.Tags: "source_tag_map target_tag_map source_parts target_parts",
    structure.TargetTags: "tag_map parts",
    TieData: (
        "id type attributes attribute_data position order pair_id original_name original_text"
    ),
    structure.Plural: "variant count category extensions",
    structure.Meta: "usage_count last_used first_used created updated max_length min_length "
    "extensions",
    structure.Comment: "context timestamp origin context_key extensions",
    structure.Origin: "system project creator_id extensions",
    structure.AdjacentContext: "unit_id source target extensions",
    structure.TextPart: "value",
    structure.CodePart: "ref",
}


@pytest.mark.parametrize("cls", list(FIELD_ORDER), ids=lambda cls: cls.__name__)
def test_field_order_is_the_declared_contract(cls):
    assert [field.name for field in dataclasses.fields(cls)] == FIELD_ORDER[cls].split()


def batch(*units):
    return native._RecordBatch.from_units(units)


def recording(cls, calls):
    def build(*args, **kwargs):
        calls.append((args, kwargs))
        return cls(*args, **kwargs)

    return build


@pytest.mark.parametrize(
    ("module", "name", "unit", "given"),
    [
        (
            structure,
            "Data",
            Data("s", target="", status=TranslationStatus.NEW),
            "source target status",
        ),
        (
            structure,
            "Meta",
            Data("s", meta=Meta(created="c", extensions={"k": "v"})),
            "created extensions",
        ),
        (structure, "Plural", Data("s", plural=Plural("v", 0)), "variant count"),
        (
            structure,
            "Origin",
            Data("s", comments=[Comment("c", origin=Origin(project="p"))]),
            "project",
        ),
        (
            tag_types,
            "TieData",
            Data("s", tags=Tags({"k": TieData("k", TieType.BR, order=-1, pair_id="")})),
            "id type order pair_id",
        ),
    ],
)
def test_classes_get_the_fields_that_differ_from_their_defaults_by_keyword(
    monkeypatch, module, name, unit, given
):
    records = batch(unit, unit)
    assert records.to_units() == [unit, unit]
    calls = []
    monkeypatch.setattr(module, name, recording(getattr(module, name), calls))
    # The replaced class is seen by the next batch, looked up once per batch.
    assert records.to_units(batch_size=1) == [unit, unit]
    assert [(args, list(kwargs)) for args, kwargs in calls] == [((), given.split())] * 2


def test_enumeration_members_are_taken_by_value_once_per_enumeration_class(monkeypatch):
    calls = []

    class Recorder:
        def __call__(self, value):
            calls.append(value)
            return TieType(value)

    unit = Data("s", tags=Tags({"a": TieData("a", TieType.BR), "b": TieData("b", TieType.BR)}))
    records = batch(unit, unit, unit)
    monkeypatch.setattr(tag_types, "TieType", Recorder())
    assert records.to_units(batch_size=2) == [unit] * 3
    assert records.to_units() == [unit] * 3
    assert calls == [kind.value for kind in TieType]
    # Another enumeration in the module is asked again.
    monkeypatch.setattr(tag_types, "TieType", Recorder())
    assert records.to_units() == [unit] * 3
    assert calls == [kind.value for kind in TieType] * 2


def test_a_plural_category_is_the_member_of_its_value():
    unit = Data("s", plural=Plural("v", None, PluralCategory.FEW))
    (back,) = batch(unit).to_units()
    assert back.plural.category is PluralCategory.FEW
    assert (back.plural.count, back.plural.extensions) == (None, {})


@pytest.mark.parametrize(
    ("patch", "error"),
    [
        (
            lambda mp: mp.setattr(structure, "TranslationStatus", enum.Enum("S", {"NEW": "new"})),
            ValueError,
        ),
    ],
)
def test_a_model_that_cannot_be_loaded_builds_nothing(monkeypatch, patch, error):
    unit = Data("s", status=TranslationStatus.NEW, comments=[Comment("c", origin=Origin())])
    records = batch(unit)
    patch(monkeypatch)
    with pytest.raises(error):
        records.to_units()


def test_a_class_that_raises_ends_the_build_with_its_error(monkeypatch):
    def refuse(value):
        raise ValueError(f"no member {value}")

    records = batch(Data("s", tags=Tags({"k": TieData("k", TieType.B_OPEN)})))
    monkeypatch.setattr(tag_types, "TieType", refuse)
    # Inline codes are built on their first read, with the classes of that moment.
    with pytest.raises(ValueError, match="^no member a.open$"):
        _ = records.to_units()[0].tags


def test_records_hold_no_interpreter_object():
    extensions = {"k": "v"}
    records = batch(Data("s", extensions=extensions, meta=Meta(extensions=extensions)))
    extensions["k"] = "changed"
    (back,) = records.to_units()
    assert back.extensions == {"k": "v"} == back.meta.extensions
    assert back.extensions is not back.meta.extensions


@pytest.mark.parametrize(
    ("breakage", "error"),
    [
        ('sys.modules["pavix.data.tag_types"] = None', "ImportError"),
        ("del tag_types.TieData", "AttributeError"),
    ],
)
def test_a_data_model_that_cannot_be_loaded_fails_the_build(breakage, error):
    # In a process of its own: the module table and the module keep the breakage.
    script = f"""
import sys
from pavix import _nativeformat as native
from pavix.data import tag_types
from pavix.data.structure import Data, Tags
records = native._RecordBatch.from_units(
    [Data("s", tags=Tags({{"k": tag_types.TieData("k", tag_types.TieType.BR)}}))]
)
{breakage}
(unit,) = records.to_units()
try:
    _ = unit.tags  # inline codes are built on their first read
except {error}:
    print("raised")
"""
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert result.stdout.strip() == "raised", result.stderr


@pytest.mark.parametrize(
    ("key", "shared"),
    [
        ("k" * 64, True),
        # Longer keys are not shared, and nor are keys after the first 4096 of a call.
        ("k" * 65, False),
        ("late key", False),
    ],
)
def test_short_dict_keys_are_shared_within_a_call(key, shared):
    # Held by a target's extensions, which the call makes (a unit's wait for their first read).
    def unit(source, extensions):
        return Data(source, targets={"de": structure.TargetData("t", extensions=extensions)})

    filler = [unit("f", {f"filler {i}": ""}) for i in range(4096)]
    units = [unit("a", {key: "1"}), unit("b", {key: "2"})]
    if key == "late key":
        units = filler + units
    first, second = (
        built.targets["de"] for built in batch(*units).to_units(batch_size=len(units))[-2:]
    )
    assert (next(iter(first.extensions)) is next(iter(second.extensions))) == shared
    assert first.extensions == {key: "1"}


def test_dict_keys_are_shared_from_call_to_call():
    records = batch(Data("a", extensions={"po_msgctxt": "menu"}))
    first, second = records.to_units()[0], records.to_units()[0]
    assert next(iter(first.extensions)) is next(iter(second.extensions))


def test_keys_that_meet_in_the_memo_keep_their_own_texts():
    # More keys than the memo has places, of every length it keeps and beyond.
    keys = [f"key {i}" for i in range(6000)] + ["k" * 63 + c for c in "abé"] + ["ключ", "鍵"]
    units = [Data("s", extensions={key: str(i)}) for i, key in enumerate(keys)]
    for _ in range(2):
        assert batch(*units).to_units(batch_size=500) == units


@pytest.mark.parametrize(
    ("value", "shared_with"),
    [
        ("Open the file", "source"),
        ("Datei öffnen", "target"),
        # The same length, another text: a text of its own.
        ("Open the fill", None),
        ("Datei öffnet", None),
    ],
)
def test_texts_equal_to_the_source_or_target_share_their_str(value, shared_with):
    unit = Data(
        "Open the file",
        target="Datei öffnen",
        targets={"de": structure.TargetData(value), "fr": structure.TargetData("Ouvrir")},
        extensions={"po_msgid": value},
    )
    (back,) = batch(unit).to_units()
    assert back == unit
    texts = (back.extensions["po_msgid"], back.targets["de"].text)
    assert texts == (value, value)
    if shared_with:
        assert all(text is getattr(back, shared_with) for text in texts)


def test_a_document_is_built_from_its_header_and_units():
    units = [Data("a"), Data("b", target="B"), Data("c")]
    document = batch(*units).to_document(
        ["u1", "u2", "u1"],
        "en",
        None,
        ["de", "fr"],
        "0.1",
        "origin",
        "2024-01-01",
        "en",
        None,
        ("de-DE",),
        {"b": "1", "a": "2"},
    )
    expected = structure.BaseStructure(
        "en",
        None,
        {"u1": Data("c"), "u2": Data("b", target="B")},
        ("de", "fr"),
        "0.1",
        "origin",
        "2024-01-01",
        "en",
        None,
        ("de-DE",),
        {"b": "1", "a": "2"},
    )
    assert document == expected
    assert type(document.target_locales) is tuple
    assert list(document.data) == ["u1", "u2"]
    assert list(document.extensions) == ["b", "a"]


@pytest.mark.parametrize("texts", ["de", b"de", 3])
def test_text_lists_refuse_anything_but_a_sequence_of_str(texts):
    with pytest.raises(TypeError):
        batch().to_document([], "en", None, texts, "0.1", "", "", None, None, (), {})


def test_repeated_timestamps_are_shared_within_a_call():
    units = [
        Data(str(i), meta=Meta(created="2024-01-01T00:00:00Z", updated=str(i))) for i in (1, 2)
    ]
    first, second = batch(*units).to_units()
    assert first.meta.created is second.meta.created
    assert (first.meta.updated, second.meta.updated) == ("1", "2")


def _error_of(call):
    with pytest.raises(TypeError) as raised:
        call()
    return str(raised.value)


def test_a_replaced_inner_class_makes_the_outer_record_refuse_it_as_a_call_would(monkeypatch):
    # The package's own classes are filled without a call, but what the module holds in place
    # of an inner class still meets the outer field's check.
    import types

    records = batch(Data("s", plural=Plural("v")))
    monkeypatch.setattr(structure, "Plural", lambda **fields: types.SimpleNamespace(**fields))
    expected = _error_of(lambda: Data("s", plural=types.SimpleNamespace(variant="v")))
    assert _error_of(records.to_units) == expected


def test_another_record_class_in_a_class_place_is_called_by_keyword(monkeypatch):
    # DecimalQuantity has a field "value" too, of another type and beside required fields:
    # it is called as a user would call it, never filled as if it were TextPart.
    from pavix.messages.plural_rules import DecimalQuantity

    records = batch(Data("s", tags=Tags(source_parts=[structure.TextPart("x")])))
    monkeypatch.setattr(structure, "TextPart", DecimalQuantity)
    (unit,) = records.to_units()
    assert _error_of(lambda: unit.tags) == _error_of(lambda: DecimalQuantity(value="x"))


@pytest.mark.parametrize(
    "unit",
    [
        Data("s"),
        Data("s", target="t", status=TranslationStatus.NEW, extensions={"k": "v"}),
        Data("é", target="s", targets={"de": structure.TargetData("s")}, extensions={"k": "é"}),
        Data(
            "s",
            plural=Plural("v", 2, PluralCategory.FEW),
            meta=Meta(usage_count=3, created="c"),
            comments=[Comment("c", origin=Origin(project="p"))],
            tags=Tags({"k": TieData("k", TieType.BR, order=-1)}),
        ),
    ],
    ids=["defaults", "plain", "shared texts", "nested"],
)
def test_records_filled_natively_behave_as_records_a_user_builds(unit):
    import copy
    import pickle

    (back,) = batch(unit).to_units()
    assert repr(back) == repr(unit)
    assert pickle.loads(pickle.dumps(back)) == unit
    assert copy.deepcopy(back) == unit
    assert dataclasses.asdict(back) == dataclasses.asdict(unit)
    # Each record gets its own fresh containers, made on first read.
    (other,) = batch(unit).to_units()
    back.comments.append(Comment("new"))
    assert other.comments == unit.comments
    with pytest.raises(TypeError, match="str object expected"):
        back.source = 1
