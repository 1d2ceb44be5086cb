import pytest

from pavix.data.structure import CodePart, Data, Tags, TargetData, TextPart
from pavix.data.tag_types import TieType
from pavix.placeholders import project, project_data, resolve_data

RUNTIME_ATTRIBUTES = [
    "pavix.placeholder.kind",
    "pavix.placeholder.syntax",
    "pavix.placeholder.key",
    "pavix.placeholder.role",
    "pavix.placeholder.value_type",
    "pavix.placeholder.sequence",
    "pavix.placeholder.token",
]

# (text, syntaxes, projected text, original texts of the entries in order)
PROJECTIONS = [
    ("", None, "", []),
    ("No placeholders", None, "No placeholders", []),
    ("Hello %s", ["c-printf"], "Hello {PAVIX_P1}", ["%s"]),
    ("%1$s of %2$d", None, "{PAVIX_P1} of {PAVIX_P2}", ["%1$s", "%2$d"]),
    ("{name} has {{literal}}", ["python-brace"], "{PAVIX_P1} has {{literal}}", ["{name}"]),
    ("{{user}} and ${total}", None, "{PAVIX_P1} and {PAVIX_P2}", ["{{user}}", "${total}"]),
    (
        "%s {} %s {}",
        ["c-printf", "python-brace"],
        "{PAVIX_P1} {PAVIX_P2} {PAVIX_P3} {PAVIX_P4}",
        ["%s", "{}", "%s", "{}"],
    ),
    ("Grüße, %s! ✓ {0}", None, "Grüße, {PAVIX_P1}! ✓ {PAVIX_P2}", ["%s", "{0}"]),
    ("100% sure: %d", None, "100% sure: {PAVIX_P1}", ["%d"]),
]


def test_hello_printf_projects_into_one_runtime_entry():
    projection = project("Hello %s", ["c-printf"])
    assert projection.text == "Hello {PAVIX_P1}"
    assert projection.parts == [TextPart("Hello "), CodePart("pavix-ph-1")]
    assert projection.token_prefix == "PAVIX"
    entry = projection.tag_map["pavix-ph-1"]
    assert entry.type is TieType.PLACEHOLDER_STANDALONE
    assert (entry.original_text, entry.position, entry.order) == ("%s", 6, 0)
    assert entry.attributes == {
        "pavix.placeholder.kind": "runtime",
        "pavix.placeholder.syntax": "c-printf",
        "pavix.placeholder.key": "@0",
        "pavix.placeholder.role": "value",
        "pavix.placeholder.value_type": "string",
        "pavix.placeholder.sequence": "1",
        "pavix.placeholder.token": "{PAVIX_P1}",
    }
    assert list(entry.attributes) == RUNTIME_ATTRIBUTES


@pytest.mark.parametrize(("text", "syntaxes", "projected", "originals"), PROJECTIONS)
def test_projection_table(text, syntaxes, projected, originals):
    projection = project(text, syntaxes)
    assert projection.text == projected
    assert [entry.original_text for entry in projection.tag_map.values()] == originals
    assert [entry.order for entry in projection.tag_map.values()] == list(range(len(originals)))


@pytest.mark.parametrize(("text", "syntaxes", "projected", "originals"), PROJECTIONS)
def test_projection_table_resolves_to_its_input(text, syntaxes, projected, originals):
    unit = project_data(Data(text), syntaxes=syntaxes)
    assert unit.source == projected
    assert resolve_data(unit).source == text


def test_text_without_placeholders_is_one_text_part():
    projection = project("plain")
    assert (projection.parts, projection.tag_map) == ([TextPart("plain")], {})
    assert project("").parts == []


def test_keyless_counts_run_per_family():
    keys = [e.attributes["pavix.placeholder.key"] for e in project("%s {} %s {}").tag_map.values()]
    assert keys == ["@0", "@0", "@1", "@1"]


def test_text_holding_the_token_characters_gets_a_hashed_prefix():
    text = "literal {PAVIX_P x} and %s"
    projection = project(text)
    # The 64-bit FNV-1a hash of the text, worked out apart from this code.
    assert projection.token_prefix == "PAVIX_BF267AB4A5605E9C"
    assert projection.text == "literal {PAVIX_P x} and {PAVIX_BF267AB4A5605E9C_P1}"
    assert resolve_data(project_data(Data(text))).source == text


def test_taken_ids_move_to_the_hashed_form(parts, code):
    first = code("pavix-ph-1", TieType.BR)
    unit = Data("a%sb", tags=Tags({first[0]: first[1]}, {}, parts("a%s", ["pavix-ph-1"], "b")))
    projected = project_data(unit, inline_placeholders=False)
    runtime_id = projected.tags.source_parts[1].ref
    # The FNV-1a hash of the plain text "a%sb", in lower case.
    assert runtime_id == "pavix-a84c8a829d1a579e-ph-1"

    second = code(runtime_id, TieType.BR)
    crowded = Data(
        "a%sb",
        tags=Tags(dict([first, second]), {}, parts("a%s", ["pavix-ph-1"], "b", [runtime_id])),
    )
    again = project_data(crowded, inline_placeholders=False)
    assert again.tags.source_parts[1].ref == runtime_id + "-2"


def test_projecting_twice_gives_the_same_result():
    once = project_data(Data("Hi %s, {name}"), syntaxes=["c-printf", "python-brace"])
    twice = project_data(once, syntaxes=["c-printf", "python-brace"])
    assert twice == once


@pytest.mark.parametrize(
    "unit",
    [
        Data("Hi %s", target="Salut %s"),
        Data("Hi %s", targets={"fr": TargetData("Salut %s"), "de": TargetData("Hallo %s")}),
        Data("Hi %s", target="Salut %s", targets={"fr": TargetData("Salut %s")}),
        # A target without placeholders stays plain text beside projected ones.
        Data("Hi %s", targets={"fr": TargetData("Salut"), "de": TargetData("Hallo %s")}),
    ],
)
def test_projecting_twice_keeps_the_token_prefix_of_units_with_targets(unit):
    once = project_data(unit)
    assert once.source == "Hi {PAVIX_P1}"
    assert project_data(once) == once


def test_inline_codes_become_tokens_numbered_with_runtime_placeholders(parts, code):
    key, bold = code("b1", TieType.BR, title="x")
    unit = Data("ab %s", tags=Tags({key: bold}, {}, parts("a", ["b1"], "b %s")))
    projected = project_data(unit)
    assert projected.source == "a{PAVIX_P1}b {PAVIX_P2}"
    assert projected.tags.source_tag_map["b1"].attributes == {
        "title": "x",
        "pavix.placeholder.kind": "inline",
        "pavix.placeholder.sequence": "1",
        "pavix.placeholder.token": "{PAVIX_P1}",
    }
    assert (
        projected.tags.source_tag_map["pavix-ph-2"].attributes["pavix.placeholder.sequence"] == "2"
    )
    resolved = resolve_data(projected)
    assert resolved.source == "ab %s"
    assert resolved.tags.source_tag_map == {"b1": bold}


def test_inconsistent_foreign_codes_are_returned_unchanged(parts, code):
    key, bold = code("b1")
    unit = Data("does not match", tags=Tags({key: bold}, {}, parts("other text", ["b1"])))
    assert project_data(unit) == unit


def test_inconsistent_projected_codes_fail(parts):
    projected = project_data(Data("Hello %s"))
    broken = Data("Hello {PAVIX_P1} extra", tags=projected.tags)
    with pytest.raises(ValueError, match="^text parts do not reproduce the associated plain text$"):
        project_data(broken)


def test_occurrence_limit_counts_every_token():
    with pytest.raises(ValueError, match="^placeholder occurrence limit 1 exceeded$"):
        project("%s %s", max_occurrences=1)
