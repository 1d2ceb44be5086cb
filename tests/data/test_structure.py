import copy
import dataclasses
import pickle
import subprocess
import sys

import pytest

from pavix.data import structure as s
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    ConversionStats,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)


def full_unit():
    """A unit with every kind of nested record, map and list filled."""
    return Data(
        source="Open <b>file</b>",
        target="Ouvrir",
        targets={
            "de": TargetData(
                text="Öffnen",
                status=TranslationStatus.REVIEWED,
                tags=TargetTags(parts=[TextPart("Öffnen")]),
                plural=Plural("one", 1, PluralCategory.ONE),
                comments=[Comment("checked")],
            )
        },
        plural=Plural(variant="other", count=5, category=PluralCategory.OTHER),
        tags=Tags(source_parts=[TextPart("Open "), CodePart("1")]),
        meta=Meta(usage_count=3, created="2024-01-01"),
        status=TranslationStatus.TRANSLATED,
        comments=[Comment("note", origin=Origin(system="po", extensions={"k": [1]}))],
        previous_context=AdjacentContext(unit_id="u0", source="Before"),
        extensions={"flags": ["c-format"]},
    )


def test_unit_from_source_alone_has_documented_defaults():
    unit = Data("x")
    assert unit.target is None
    assert unit.targets == {}
    assert unit.plural is None and unit.tags is None
    assert unit.meta == Meta()
    assert unit.status is TranslationStatus.UNKNOWN
    assert unit.comments == []
    assert unit.previous_context is None and unit.next_context is None
    assert unit.extensions == {}


def test_defaults_are_fresh_per_record():
    first, second = Data("a"), Data("a")
    first.comments.append(Comment("c"))
    first.meta.usage_count = 4
    first.extensions["k"] = "v"
    assert second.comments == [] and second.meta.usage_count is None
    assert second.extensions == {}
    assert TargetData().meta is not TargetData().meta


@pytest.mark.parametrize(
    ("make", "message"),
    [
        (lambda: Data(source=1), "Data.source: str object expected; got int"),
        (lambda: Data(None), "Data.source: str object expected; got None"),
        (
            lambda: Data("x", status=b"new"),
            "Data.status: pavix.data.structure.TranslationStatus object expected; got bytes",
        ),
        (
            lambda: TargetData(status=PluralCategory.OTHER),
            "TargetData.status: pavix.data.structure.TranslationStatus object expected; "
            "got pavix.data.structure.PluralCategory",
        ),
        (
            lambda: Data("x", tags=TargetTags()),
            "Data.tags: pavix.data.structure.Tags or None object expected; "
            "got pavix.data.structure.TargetTags",
        ),
        (lambda: Data("x", targets=[]), "Data.targets: dict object expected; got list"),
        (lambda: Tags(source_parts=()), "Tags.source_parts: list object expected; got tuple"),
        (lambda: Meta(usage_count="3"), "Meta.usage_count: int or None object expected; got str"),
        (
            lambda: Plural("one", category=1),
            "Plural.category: pavix.data.structure.PluralCategory or None object expected; got int",
        ),
        (
            lambda: BaseStructure(None, None, {}),
            "BaseStructure.source_locale: str object expected; got None",
        ),
        (
            lambda: BaseStructure("en", None, []),
            "BaseStructure.data: dict object expected; got list",
        ),
        (
            lambda: BaseStructure("en", None, {}, target_locales=["fr"]),
            "BaseStructure.target_locales: tuple object expected; got list",
        ),
        (
            lambda: ConversionStats(1, 2, 3, 4, "1.5"),
            "ConversionStats.seconds: float object expected; got str",
        ),
    ],
)
def test_field_types_are_checked_on_construction(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


def test_accepted_values_follow_the_declared_types():
    assert Data("x", status=TranslationStatus("new")).status == "new"
    assert TargetData(text=None).text is None
    assert Tags(source_parts=[object(), 3]).source_parts[1] == 3
    assert Meta(usage_count=True).usage_count is True
    assert ConversionStats(1, 2, 3, 4, 2).seconds == 2.0
    assert type(ConversionStats(1, 2, 3, 4, 2).seconds) is float
    assert StreamingStructure("en", None, iter(())).format_version == "0.1"


def test_rejected_assignment_keeps_the_old_value():
    unit = Data("x", target="y")
    with pytest.raises(TypeError, match="^Data.target: str or None object expected; got int$"):
        unit.target = 5
    assert unit.target == "y"
    unit.target = None
    assert unit.target is None


def test_fields_cannot_be_deleted_or_invented():
    unit = Data("x")
    deleted = "^'Data' object attribute 'source' cannot be deleted$"
    with pytest.raises(AttributeError, match=deleted):
        del unit.source
    with pytest.raises(AttributeError):
        unit.sourec = "typo"
    assert unit.source == "x"


@pytest.mark.parametrize(
    ("call", "fragment"),
    [
        (lambda: Data(), "missing 1 required positional argument: 'source'"),
        (lambda: Comment(), "missing 1 required positional argument: 'context'"),
        (lambda: ConversionStats(1, 2), "missing 3 required positional arguments"),
        (lambda: Data("x", sorce="y"), "unexpected keyword argument 'sorce'"),
        (lambda: Data("x", source="y"), "multiple values for argument 'source'"),
        (lambda: TextPart("a", "b"), "takes 2 positional arguments but 3 were given"),
        (lambda: BaseStructure("en", {}), "missing 1 required positional argument: 'data'"),
    ],
)
def test_bad_calls_raise_the_usual_type_errors(call, fragment):
    with pytest.raises(TypeError, match=fragment):
        call()


def test_keyword_and_positional_construction_agree():
    by_position = Data("s", "t", {}, None, None, Meta(), TranslationStatus.NEW)
    by_keyword = Data(status=TranslationStatus.NEW, target="t", source="s")
    assert by_position == by_keyword


def test_equality_is_field_wise_and_records_are_unhashable():
    assert Data("x") == Data("x")
    read_before = Data("x")
    assert read_before.meta.extensions == {}
    assert read_before == Data("x", targets={}, meta=Meta()) == Data("x")
    assert Data("x") != Data("x", target="y")
    assert TextPart("a") != CodePart("a")
    assert full_unit() == full_unit()
    with pytest.raises(TypeError):
        hash(Data("x"))
    with pytest.raises(TypeError):
        {TextPart("a")}
    with pytest.raises(TypeError):
        assert Data("a") < Data("b")


def test_repr_lists_every_field_in_order():
    assert repr(Plural("one")) == "Plural(variant='one', count=None, category=None, extensions={})"
    assert repr(TextPart("a")).startswith("TextPart(value='a')")


@pytest.mark.parametrize(
    "round_trip",
    [
        lambda r: pickle.loads(pickle.dumps(r)),
        lambda r: pickle.loads(pickle.dumps(r, protocol=0)),
        copy.deepcopy,
    ],
)
def test_serialisation_and_deep_copy_keep_equality_and_share_nothing(round_trip):
    original = full_unit()
    restored = round_trip(original)
    assert restored == original
    assert type(restored) is Data
    assert restored.targets is not original.targets
    assert restored.targets["de"] is not original.targets["de"]
    assert restored.meta is not original.meta
    assert restored.comments[0].origin.extensions is not original.comments[0].origin.extensions
    document = BaseStructure("en", "de", {"u": original}, target_locales=("de",))
    assert round_trip(document) == document


@pytest.mark.parametrize("make", [BaseStructure, StreamingStructure])
def test_a_documents_note_is_no_part_of_its_value(make):
    from pavix.pavixcore import records

    def document(note):
        made = make("en", "de", {} if make is BaseStructure else iter(()))
        if note is not None:
            records.set_note(made, note)
        return made

    noted = document(("/srv/messages.po",))
    assert records.note(noted) == ("/srv/messages.po",)
    assert records.note(document(None)) is None
    # Two documents that differ by their notes alone are equal and shown alike; a copy notes
    # nothing, whatever the way it is made.
    if make is BaseStructure:
        assert noted == document(("/srv/other.po",)) == document(None)
    if make is BaseStructure:
        assert repr(noted) == repr(document(None))
    else:  # its items are shown as themselves
        assert "/srv" not in repr(noted)
    for round_trip in (copy.copy, copy.deepcopy, lambda d: pickle.loads(pickle.dumps(d))):
        if make is BaseStructure:
            assert records.note(round_trip(noted)) is None
    assert dataclasses.fields(noted) == dataclasses.fields(document(None))
    # A note is a tuple of texts; nothing else can be kept, and a unit keeps none.
    for refused in (["/srv/messages.po"], ("/srv", 1)):
        with pytest.raises(TypeError, match=r"tuple\[str, \.\.\.\] object expected"):
            records.set_note(noted, refused)
    with pytest.raises(TypeError, match="record that keeps a note object expected"):
        records.set_note(Data("x"), ())
    assert records.note(noted) == ("/srv/messages.po",)
    assert records.note(Data("x")) is None


def test_restoring_goes_through_the_checked_fields():
    blank = Data.__new__(Data)
    with pytest.raises(TypeError, match="str object expected; got int"):
        blank.__setstate__({"source": 3})
    blank.__setstate__({"source": "ok"})
    assert blank.source == "ok"


def test_records_are_final():
    class Derived(Data):
        pass

    with pytest.raises(TypeError):
        Derived("x")


def test_freeing_a_long_chain_of_records_keeps_the_interpreter_alive():
    # In a child interpreter: overflowing the C stack while freeing would end the test run.
    code = (
        "from pavix.data.structure import StreamingStructure\n"
        "document = None\n"
        "for _ in range(500_000):\n"
        "    document = StreamingStructure('en', None, document)\n"
        "del document\n"
        "print('freed')\n"
    )
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert (result.returncode, result.stdout) == (0, "freed\n")


def test_dataclass_protocol():
    unit = Data("x", comments=[Comment("c")])
    assert dataclasses.is_dataclass(Data) and dataclasses.is_dataclass(unit)
    fields = dataclasses.fields(Data)
    assert [f.name for f in fields] == [
        "source",
        "target",
        "targets",
        "plural",
        "tags",
        "meta",
        "status",
        "comments",
        "previous_context",
        "next_context",
        "extensions",
    ]
    assert fields[0].default is dataclasses.MISSING
    assert fields[1].default is None
    assert fields[5].default_factory is Meta
    assert fields[6].default is TranslationStatus.UNKNOWN
    converted = dataclasses.asdict(unit)
    assert converted["comments"] == [
        {"context": "c", "timestamp": None, "origin": None, "context_key": None, "extensions": {}}
    ]
    assert converted["meta"]["usage_count"] is None
    assert dataclasses.replace(unit, target="y").target == "y"
    assert [f.name for f in dataclasses.fields(BaseStructure)][:3] == [
        "source_locale",
        "target_locale",
        "data",
    ]


def test_module_binds_the_public_names_in_order():
    names = [name for name in vars(s) if not name.startswith("_") and name != "StrEnum"]
    assert names == [
        "TranslationStatus",
        "PluralCategory",
        "Plural",
        "Meta",
        "Origin",
        "Comment",
        "TextPart",
        "CodePart",
        "SegmentPart",
        "Tags",
        "TargetTags",
        "TargetData",
        "AdjacentContext",
        "Data",
        "ExportProxy",
        "RegenProxy",
        "BaseStructure",
        "StreamingStructure",
        "ConversionStats",
    ]
    assert Data.__module__ == "pavix.data.structure"
    assert isinstance(TextPart("a"), s.SegmentPart) and isinstance(CodePart("1"), s.SegmentPart)


def test_base_structure_defaults():
    document = BaseStructure("en", None, {})
    assert document.target_locales == () and document.target_languages == ()
    assert document.format_version == "0.1"
    assert document.export_origin == "" and document.export_timestamp == ""
    assert document.source_language is None and document.target_language is None
    assert document.extensions == {}
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'target_locale'"):
        BaseStructure("en", data={})
