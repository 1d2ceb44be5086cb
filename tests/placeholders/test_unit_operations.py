import re

import pytest

from pavix.data.structure import Data, Tags, TargetData, TargetTags, TextPart
from pavix.data.tag_types import TieData, TieType
from pavix.placeholders import literalize_data, project_data, resolve_data


def runtime_entry(id, sequence, original="%s", token=None, **changes):
    attributes = {
        "pavix.placeholder.kind": "runtime",
        "pavix.placeholder.syntax": "c-printf",
        "pavix.placeholder.key": "@0",
        "pavix.placeholder.role": "value",
        "pavix.placeholder.value_type": "string",
        "pavix.placeholder.sequence": str(sequence),
        "pavix.placeholder.token": token or f"{{PAVIX_P{sequence}}}",
    }
    attributes.update(changes)
    return TieData(id, TieType.PLACEHOLDER_STANDALONE, attributes, original_text=original)


@pytest.fixture
def hello():
    """«Hello %s» projected, as a reader stores it."""
    return project_data(Data("Hello %s"), syntaxes=["c-printf"])


def test_unit_without_placeholders_is_unchanged():
    unit = Data("plain text", target="texte")
    assert project_data(unit) == unit
    assert project_data(unit).tags is None


def test_targets_are_projected_on_request_with_the_sources_numbering():
    # Each keyless placeholder takes the token of the source's of the same conversion.
    unit = Data("Hello %s %d", target="Bonjour %d", targets={"de": TargetData("Hallo %d %s")})
    source_only = project_data(unit, project_targets=False)
    assert (source_only.target, source_only.targets["de"].text) == ("Bonjour %d", "Hallo %d %s")
    projected = project_data(unit)
    assert projected.target == "Bonjour {PAVIX_P2}"
    assert list(projected.tags.target_tag_map) == ["pavix-ph-2"]
    assert projected.targets["de"].text == "Hallo {PAVIX_P2} {PAVIX_P1}"
    assert projected.targets["de"].tags.tag_map["pavix-ph-2"].original_text == "%d"
    assert resolve_data(projected) == Data(
        "Hello %s %d",
        target="Bonjour %d",
        targets={"de": TargetData("Hallo %d %s", tags=TargetTags({}, [TextPart("Hallo %d %s")]))},
        tags=Tags({}, {}, [TextPart("Hello %s %d")], [TextPart("Bonjour %d")]),
    )


def test_the_callers_unit_is_left_alone(hello):
    before = Data(hello.source, tags=hello.tags, targets={"fr": TargetData("Salut {PAVIX_P1}")})
    snapshot = repr(before)
    resolved = resolve_data(before)
    assert repr(before) == snapshot
    assert resolved is not before and resolved.extensions is not before.extensions


def plain(hello, translated):
    return Data(hello.source, tags=hello.tags, targets={"fr": TargetData(translated)})


def legacy(hello, translated):
    return Data(hello.source, target=translated, tags=hello.tags)


def untagged(hello, translated):
    return Data("Hello {PAVIX_P1}", target=translated)


# (how the translated target is stored, the translation, the resolved text, its parts)
RESOLUTIONS = [
    (plain, "Bonjour {PAVIX_P1} !", "Bonjour %s !", [TextPart("Bonjour %s !")]),
    (plain, "Bonjour", "Bonjour", None),  # no token at all: the target stays as it came
    (legacy, "Bonjour {PAVIX_P1}", "Bonjour %s", [TextPart("Bonjour %s")]),
    (legacy, "Bonjour", "Bonjour", []),
    # Without tags there is no projection to resolve against: the target is kept as it is.
    (untagged, "Bonjour {PAVIX_P1}", "Bonjour {PAVIX_P1}", None),
]


@pytest.mark.parametrize(("stored", "translated", "resolved", "parts"), RESOLUTIONS)
def test_translated_targets_resolve_against_the_source(hello, stored, translated, resolved, parts):
    unit = stored(hello, translated)
    result = resolve_data(unit)
    if stored is plain:
        target = result.targets["fr"]
        assert (target.text, target.tags) == (
            resolved,
            None if parts is None else TargetTags({}, parts),
        )
    elif stored is legacy:
        assert (result.source, result.target, result.tags.target_parts) == (
            "Hello %s",
            resolved,
            parts,
        )
    else:
        assert result == unit


@pytest.fixture
def two_runtime():
    return project_data(Data("%s sees %d"), syntaxes=["c-printf"])


@pytest.mark.parametrize(
    ("translated", "message"),
    [
        (
            "{PAVIX_P1} voit",
            'translated target is missing projected placeholder token "{PAVIX_P2}"',
        ),
        (
            "{PAVIX_P1} {PAVIX_P1} {PAVIX_P2}",
            'translated target repeats projected placeholder token "{PAVIX_P1}"',
        ),
        (
            "{PAVIX_P1} {PAVIX_P3} {PAVIX_P2}",
            'translated target contains unknown projected placeholder token "{PAVIX_P3}"',
        ),
        ("{PAVIX_P1} {PAVIX_P02} {PAVIX_P2}", 'invalid projected placeholder token "{PAVIX_P02}"'),
        (
            "{PAVIX_P1} {PAVIX_P2} {PAVIX_P" + "x" * 200,
            'invalid projected placeholder token "{PAVIX_P' + "x" * 120 + '"$',
        ),
    ],
)
def test_broken_translated_targets_fail(two_runtime, translated, message):
    unit = Data(two_runtime.source, tags=two_runtime.tags, targets={"fr": TargetData(translated)})
    with pytest.raises(ValueError, match="^" + message.replace("{", r"\{").replace("}", r"\}")):
        resolve_data(unit)


def test_runtime_tokens_may_be_reordered(two_runtime):
    unit = Data(
        two_runtime.source,
        tags=two_runtime.tags,
        targets={"fr": TargetData("{PAVIX_P2} : {PAVIX_P1}")},
    )
    # Moved, each names its argument: "%d : %s" would hand the string to %d.
    assert resolve_data(unit).targets["fr"].text == "%2$d : %1$s"


@pytest.fixture
def bold_pair(parts):
    """«a <b>%s</b>» with a paired bold code, projected with inline codes."""
    tag_map = {
        "b1": TieData("b1", TieType.B_OPEN, pair_id="p"),
        "b2": TieData("b2", TieType.B_CLOSE, pair_id="p"),
    }
    unit = Data("a %s", tags=Tags(tag_map, {}, parts("a ", ["b1"], "%s", ["b2"])))
    projected = project_data(unit, syntaxes=["c-printf"])
    assert projected.source == "a {PAVIX_P1}{PAVIX_P2}{PAVIX_P3}"
    return projected


def test_inline_tokens_become_code_parts_of_the_target(bold_pair, parts):
    unit = Data(
        bold_pair.source,
        tags=bold_pair.tags,
        targets={"fr": TargetData("{PAVIX_P1}{PAVIX_P2}{PAVIX_P3} b")},
    )
    target = resolve_data(unit).targets["fr"]
    assert target.text == "%s b"
    assert target.tags.parts == parts(["b1"], "%s", ["b2"], " b")
    assert target.tags.tag_map == {
        "b1": TieData("b1", TieType.B_OPEN, pair_id="p"),
        "b2": TieData("b2", TieType.B_CLOSE, pair_id="p"),
    }


@pytest.mark.parametrize(
    ("translated", "message"),
    [
        (
            "{PAVIX_P3}{PAVIX_P2}{PAVIX_P1}",
            'translated target places projected inline token "{PAVIX_P3}" in an invalid order',
        ),
        # Every token must come back, so a dropped close code is reported as missing.
        (
            "{PAVIX_P1}{PAVIX_P2}",
            'translated target is missing projected placeholder token "{PAVIX_P3}"',
        ),
    ],
)
def test_inline_pairs_must_stay_nested(bold_pair, translated, message):
    unit = Data(bold_pair.source, tags=bold_pair.tags, targets={"fr": TargetData(translated)})
    with pytest.raises(ValueError, match="^" + message.replace("{", r"\{").replace("}", r"\}")):
        resolve_data(unit)


def test_literalising_keeps_tokens_and_drops_projected_entries(bold_pair, parts):
    unit = Data(
        bold_pair.source,
        target=bold_pair.source,
        tags=Tags(
            bold_pair.tags.source_tag_map,
            bold_pair.tags.source_tag_map,
            bold_pair.tags.source_parts,
            bold_pair.tags.source_parts,
        ),
        targets={
            "fr": TargetData(
                bold_pair.source,
                tags=TargetTags(bold_pair.tags.source_tag_map, bold_pair.tags.source_parts),
            )
        },
    )
    literal = literalize_data(unit)
    token_text = [TextPart("a {PAVIX_P1}{PAVIX_P2}{PAVIX_P3}")]
    assert literal.tags == Tags({}, {}, token_text, token_text)
    assert literal.targets["fr"].tags == TargetTags({}, token_text)
    assert (literal.source, literal.target, literal.targets["fr"].text) == (unit.source,) * 3


@pytest.mark.parametrize("operation", [project_data, resolve_data, literalize_data])
def test_target_codes_without_text_fail(operation, parts):
    codes = TargetTags({"b1": TieData("b1", TieType.BR)}, parts(["b1"]))
    unit = Data("Hello", targets={"fr": TargetData(None, tags=codes)})
    with pytest.raises(ValueError, match="^text parts do not reproduce the associated plain text$"):
        operation(unit)
    if operation is project_data:
        assert operation(unit, project_targets=False).targets["fr"].tags == codes


@pytest.mark.parametrize(
    ("entry", "message"),
    [
        (
            runtime_entry("ph", 2, token="{PAVIX_P2}"),
            "projected placeholder sequence expected 1, got 2",
        ),
        (
            runtime_entry("ph", 1, original=None),
            'runtime placeholder "ph" has no exact original text',
        ),
        (
            runtime_entry("ph", 1, **{"pavix.placeholder.sequence": "-1"}),
            'tag-map entry "ph" already contains Pavix placeholder projection metadata',
        ),
        (
            runtime_entry("ph", 1, **{"pavix.placeholder.kind": "other"}),
            'tag-map entry "ph" already contains Pavix placeholder projection metadata',
        ),
    ],
)
def test_damaged_projection_metadata_fails_resolution(entry, message, parts):
    token = entry.attributes["pavix.placeholder.token"]
    unit = Data("x" + token, tags=Tags({"ph": entry}, {}, parts("x", ["ph"]), []))
    with pytest.raises(ValueError, match="^" + message + "$"):
        resolve_data(unit)


# (the one runtime entry of a unit «x{PAVIX_P1}», the operation, the source parts it gives)
ONE_ENTRY_UNITS = [
    # Literalising keeps the token as text, so it needs no original text.
    (runtime_entry("ph", 1, original=None), literalize_data, [TextPart("x{PAVIX_P1}")]),
    # A sequence written with a sign is still the number.
    (
        runtime_entry("ph", 1, **{"pavix.placeholder.sequence": "+1"}),
        resolve_data,
        [TextPart("x%s")],
    ),
]


@pytest.mark.parametrize(("entry", "operation", "source_parts"), ONE_ENTRY_UNITS)
def test_one_entry_units(entry, operation, source_parts, parts):
    unit = Data("x{PAVIX_P1}", tags=Tags({"ph": entry}, {}, parts("x", ["ph"]), []))
    assert operation(unit).tags.source_parts == source_parts


class Key(str):
    """A key equal to another as text but stored apart in a dict, as no plain str can be."""

    def __hash__(self):
        return hash(("other", str(self)))

    def __eq__(self, other):
        return self is other


# (tag map, parts, text, message): one broken rule per row, on a unit whose source carries
# projection attributes, as units read back from files do.
BROKEN_UNITS = [
    (
        lambda: {"ph": runtime_entry("ph", 1), Key("ph"): runtime_entry("ph", 1)},
        ["x", ["ph"]],
        "x{PAVIX_P1}",
        'duplicate tag-map key "ph"',
    ),
    (
        lambda: {"ph": runtime_entry("ph", 1)},
        ["x", ["ph"], ["ph"]],
        "x{PAVIX_P1}{PAVIX_P1}",
        'duplicate code-part reference "ph"',
    ),
    (
        lambda: {"ph": runtime_entry("ph", 1)},
        ["x", ["ph"], ["gone"]],
        "x{PAVIX_P1}",
        'code-part reference "gone" has no tag-map entry',
    ),
    (
        lambda: {"ph": runtime_entry("ph", 1), "extra": runtime_entry("extra", 2)},
        ["x", ["ph"]],
        "x{PAVIX_P1}",
        'tag-map entry "extra" has no code-part reference',
    ),
    (
        lambda: {
            "p1": runtime_entry("p1", 1),
            "p2": runtime_entry("p2", 2, token="{PAVIX_X_P2}"),
        },
        [["p1"], ["p2"]],
        "{PAVIX_P1}{PAVIX_X_P2}",
        'invalid projected placeholder token "{PAVIX_X_P2}"',
    ),
    (
        lambda: {"ph": runtime_entry("ph", 1)},
        ["x", ["ph"]],
        "y{PAVIX_P1}",
        "text parts do not reproduce the associated plain text",
    ),
]


@pytest.mark.parametrize("operation", [resolve_data, literalize_data])
@pytest.mark.parametrize(("tag_map", "items", "text", "message"), BROKEN_UNITS)
def test_broken_projected_units_fail(operation, tag_map, items, text, message, parts):
    unit = Data(text, tags=Tags(tag_map(), {}, parts(*items), []))
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        operation(unit)
    # The same rule guards a per-locale target's own codes.
    target = TargetData(text, tags=TargetTags(tag_map(), parts(*items)))
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        operation(Data("plain", targets={"fr": target}))


# Literal token text in a target that stays unprojected is not one of the source's tokens.
@pytest.mark.parametrize(
    ("unit", "options"),
    [
        (Data("%s", target="literal {PAVIX_P1}"), {"project_targets": False}),
        (Data("%s", targets={"fr": TargetData("littéral {PAVIX_P1}")}), {"project_targets": False}),
        (Data("%s {PAVIX_P1}", target="{PAVIX_P1}"), {"project_targets": False}),
        # Targets are projected, but nothing is found in this one, so it stays plain text.
        (Data("%s", target="literal {PAVIX_P1}"), {"syntaxes": ["c-printf"]}),
    ],
    ids=["legacy target", "per-locale target", "source holding token text", "nothing projected"],
)
def test_literal_token_text_in_unprojected_targets_is_kept(unit, options):
    projected = project_data(unit, **options)
    assert resolve_data(projected) == Data(
        unit.source,
        target=unit.target,
        targets=unit.targets,
        tags=Tags({}, {}, [TextPart(unit.source)], []),
    )
    # A translation made from the projected source still resolves, with tokens that cannot
    # be mistaken for the literal text.
    assert "{PAVIX_P1}" not in projected.source
    translated = Data(projected.source, tags=projected.tags, target="« " + projected.source + " »")
    assert resolve_data(translated).target == "« " + unit.source + " »"


@pytest.mark.parametrize("target", [None, "Hallo %s \ud83d {name}"])
def test_a_text_with_a_lone_surrogate_is_projected_as_the_reader_projects_it(tmp_path, target):
    # The JSON reader takes in a "\ud800" escape, which json reads as the same lone surrogate.
    import json

    import pavix.parse

    path = tmp_path / "messages.json"
    path.write_text('{"greeting": "Hello %s \\ud800 {name}"}', encoding="utf-8")
    text = json.loads(path.read_text(encoding="utf-8"))["greeting"]
    read = pavix.parse.json_i18n(str(path), "en").data["greeting"]
    plain = pavix.parse.json_i18n(
        str(path), "en", runtime_placeholders=False, inline_placeholders=False
    ).data["greeting"]
    assert plain.source == text
    projected = project_data(plain)
    assert projected == read
    assert projected.source == "Hello {PAVIX_P1} \ud800 {PAVIX_P2}"
    projected.target = target
    # Back to the text it stands for, its surrogate kept, or its tokens written out.
    resolved = resolve_data(projected)
    assert (resolved.source, resolved.target) == (text, target)
    assert literalize_data(projected).source == "Hello {PAVIX_P1} \ud800 {PAVIX_P2}"
