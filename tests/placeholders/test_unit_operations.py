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


def test_targets_are_projected_on_request_with_their_own_numbering():
    unit = Data("Hello %s %d", target="Bonjour %d", targets={"de": TargetData("Hallo %d %s")})
    source_only = project_data(unit, project_targets=False)
    assert (source_only.target, source_only.targets["de"].text) == ("Bonjour %d", "Hallo %d %s")
    projected = project_data(unit)
    assert projected.target == "Bonjour {PAVIX_P1}"
    assert list(projected.tags.target_tag_map) == ["pavix-ph-1"]
    assert projected.targets["de"].text == "Hallo {PAVIX_P1} {PAVIX_P2}"
    assert projected.targets["de"].tags.tag_map["pavix-ph-1"].original_text == "%d"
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


@pytest.mark.parametrize(
    ("translated", "resolved", "parts"),
    [
        ("Bonjour {PAVIX_P1} !", "Bonjour %s !", [TextPart("Bonjour %s !")]),
        ("Bonjour", "Bonjour", None),  # no token at all: the target stays as it came
    ],
)
def test_plain_translated_target_resolves_against_the_source(hello, translated, resolved, parts):
    unit = Data(hello.source, tags=hello.tags, targets={"fr": TargetData(translated)})
    target = resolve_data(unit).targets["fr"]
    assert target.text == resolved
    assert target.tags == (None if parts is None else TargetTags({}, parts))


def test_legacy_target_resolves_against_the_source(hello):
    unit = Data(hello.source, target="Bonjour {PAVIX_P1}", tags=hello.tags)
    resolved = resolve_data(unit)
    assert (resolved.source, resolved.target) == ("Hello %s", "Bonjour %s")


def test_unit_without_tags_keeps_its_legacy_target():
    unit = Data("Hello {PAVIX_P1}", target="Bonjour {PAVIX_P1}")
    assert resolve_data(unit) == unit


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
    assert resolve_data(unit).targets["fr"].text == "%d : %s"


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


def test_literalising_needs_no_original_text(parts):
    unit = Data(
        "x{PAVIX_P1}",
        tags=Tags({"ph": runtime_entry("ph", 1, original=None)}, {}, parts("x", ["ph"]), []),
    )
    assert literalize_data(unit).tags.source_parts == [TextPart("x{PAVIX_P1}")]


def test_signed_sequence_is_accepted(parts):
    entry = runtime_entry("ph", 1, **{"pavix.placeholder.sequence": "+1"})
    unit = Data("x{PAVIX_P1}", tags=Tags({"ph": entry}, {}, parts("x", ["ph"]), []))
    assert resolve_data(unit).source == "x%s"
