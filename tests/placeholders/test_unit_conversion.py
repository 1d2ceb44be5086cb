from types import SimpleNamespace

import pytest

from pavix import _nativeformat as native
from pavix.data.structure import Comment, Data, Meta, Tags, TargetData, TextPart


def lookalike(**changes):
    """An object of no data-model class carrying every attribute of a unit."""
    fields = dict(
        source="Hello %s",
        target=None,
        targets={},
        plural=None,
        tags=None,
        meta=Meta(),
        status=Data("x").status,
        comments=[],
        previous_context=None,
        next_context=None,
        extensions={},
    )
    return SimpleNamespace(**{**fields, **changes})


def test_a_lookalike_unit_converts_like_a_unit():
    projected = native.project_data_placeholders(lookalike())
    assert projected == native.project_data_placeholders(Data("Hello %s"))


def test_untouched_fields_are_carried_into_the_new_unit():
    unit = Data(
        "Hello %s",
        comments=[Comment("note")],
        extensions={"b": "1", "a": "2"},
        meta=Meta(usage_count=3),
        targets={"fr": TargetData("Salut", extensions={"k": "v"})},
    )
    projected = native.project_data_placeholders(unit)
    assert (projected.comments, projected.meta) == (unit.comments, unit.meta)
    assert list(projected.extensions.items()) == [("b", "1"), ("a", "2")]
    assert projected.targets["fr"].extensions == {"k": "v"}
    # The new unit shares no container with the caller's.
    assert projected.comments is not unit.comments
    assert projected.extensions is not unit.extensions


@pytest.mark.parametrize(
    ("unit", "error", "message"),
    [
        (lookalike(targets=None), ValueError, "^targets must be a dict$"),
        (lookalike(source=None), TypeError, "str"),
        (lookalike(targets={"fr": SimpleNamespace(text=3)}), TypeError, "str"),
        (
            Data("a", tags=Tags({}, {}, [object()], [])),
            ValueError,
            "^segment part must be a TextPart or CodePart$",
        ),
        (
            lookalike(
                tags=SimpleNamespace(
                    source_tag_map=[], target_tag_map={}, source_parts=[], target_parts=[]
                )
            ),
            ValueError,
            "^source_tag_map must be a dict$",
        ),
        (
            lookalike(tags=Tags({"c": SimpleNamespace(id="c", type="bogus")}, {}, [], [])),
            ValueError,
            '^invalid tie type: "bogus"$',
        ),
        (lookalike(targets={"fr": SimpleNamespace()}), AttributeError, "text"),
    ],
)
def test_unreadable_units_fail(unit, error, message):
    with pytest.raises(error, match=message):
        native.resolve_data_placeholders(unit)


def test_a_part_with_both_value_and_ref_is_a_text_part():
    part = SimpleNamespace(value="Hello", ref="c1")
    unit = lookalike(
        source="Hello",
        tags=SimpleNamespace(
            source_tag_map={}, target_tag_map={}, source_parts=[part], target_parts=[]
        ),
    )
    assert native.resolve_data_placeholders(unit).tags.source_parts == [TextPart("Hello")]


@pytest.mark.parametrize(
    ("options", "error", "message"),
    [
        # A wrong option type is found before the unit is read ...
        ({"gettext_flags": "c-format"}, TypeError, "gettext_flags"),
        ({"max_nesting": "3"}, TypeError, "max_nesting"),
        # ... while the options' values are judged only after it.
        ({"max_nesting": 0}, ValueError, "^targets must be a dict$"),
        ({"syntaxes": ["nope"]}, ValueError, "^targets must be a dict$"),
    ],
)
def test_projection_reports_argument_types_then_the_unit_then_option_values(
    options, error, message
):
    with pytest.raises(error, match=message):
        native.project_data_placeholders(lookalike(targets=None), **options)
