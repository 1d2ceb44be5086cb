"""Units whose texts hold no byte that can begin a placeholder of the enabled syntaxes come
back as they are, and everything else a projection does to a unit still happens to them."""

import pytest

from pavix.data.structure import Data, Tags, TargetData
from pavix.data.tag_types import TieData, TieType
from pavix.placeholders import project_data

# (syntax, a placeholder of it, the placeholder with its first byte replaced)
LEAD_BYTES = [
    ("c-printf", "%s", "_s"),
    ("qt-arg", "%1", "_1"),
    ("python-brace", "{name}", "_name}"),
    ("mustache", "{{name}}", "_{name}}"),
    ("shell-parameter", "$HOME", "_HOME"),
    ("ecmascript-template", "${x}", "_{x}"),
    ("swift-interpolation", "\\(name)", "_(name)"),
    ("lisp", "~a", "_a"),
]

# Where the text goes: the source, the legacy target or a per-locale target.
PLACES = {
    "source": lambda text: Data(f"a {text} b"),
    "target": lambda text: Data("a b", target=f"a {text} b"),
    "targets": lambda text: Data("a b", targets={"fr": TargetData(f"a {text} b")}),
}


def projected_text(unit, place):
    return {"source": unit.source, "target": unit.target, "targets": None}.get(place) or (
        unit.targets["fr"].text
    )


def originals(unit, place):
    if place == "targets":
        tag_map = unit.targets["fr"].tags.tag_map
    else:
        tag_map = getattr(unit.tags, f"{place}_tag_map")
    return [entry.original_text for entry in tag_map.values()]


@pytest.mark.parametrize("place", PLACES)
@pytest.mark.parametrize(("syntax", "placeholder", "without_lead"), LEAD_BYTES)
def test_a_lead_byte_decides_whether_a_unit_is_projected(syntax, placeholder, without_lead, place):
    options = {"syntaxes": [syntax], "auto_detect": False}
    projected = project_data(PLACES[place](placeholder), **options)
    assert projected_text(projected, place) == "a {PAVIX_P1} b"
    assert originals(projected, place) == [placeholder]

    unit = PLACES[place](without_lead)
    assert project_data(unit, **options) == unit
    assert project_data(unit, **options).tags is None


def test_lead_bytes_of_syntaxes_not_tried_leave_the_unit_alone():
    unit = Data("100% of $HOME {name} ~a", targets={"fr": TargetData("\\(x) %s")})
    assert project_data(unit, syntaxes=["swift-interpolation"], auto_detect=False) != unit
    assert project_data(unit, syntaxes=["mustache"], auto_detect=False) == unit


def bold(parts, text_parts):
    tag_map = {
        "b1": TieData("b1", TieType.B_OPEN, pair_id="p"),
        "b2": TieData("b2", TieType.B_CLOSE, pair_id="p"),
    }
    return Data("plain", tags=Tags(tag_map, {}, parts(*text_parts), []))


def test_inline_codes_become_tokens_in_a_text_without_placeholders(parts):
    projected = project_data(bold(parts, [["b1"], "plain", ["b2"]]), inline_placeholders=True)
    assert projected.source == "{PAVIX_P1}plain{PAVIX_P2}"
    unit = bold(parts, [["b1"], "plain", ["b2"]])
    assert project_data(unit, inline_placeholders=False) == unit


def test_split_text_parts_are_joined_as_in_any_projected_text(parts):
    unit = Data("plain", tags=Tags({}, {}, parts("pl", "ain"), []))
    assert project_data(unit).tags.source_parts == parts("plain")


def test_damaged_projection_without_any_token_fails(parts):
    hello = project_data(Data("Hello %s"), syntaxes=["c-printf"])
    damaged = Data("Hello", tags=hello.tags)
    with pytest.raises(ValueError, match="^text parts do not reproduce the associated plain text$"):
        project_data(damaged, inline_placeholders=False)


def test_the_input_limit_holds_for_texts_without_placeholders():
    with pytest.raises(ValueError, match="^placeholder input is 9 bytes; limit is 8$"):
        project_data(Data("plain", targets={"fr": TargetData("123456789")}), max_input_bytes=8)
