import pickle
import subprocess
import sys

import pytest

import pavix._types.content
import pavix._types.match
import pavix.data.structure
import pavix.data.tag_types
import pavix.placeholders
import pavix.types
from pavix.types.match import MatchResult

NAMES = """
DEFAULT_DICT_FIELDS AdjacentContext BaseStructure CanonicalPlaceholderText CodePart Comment
ConversionDiagnostic ConversionOutcome ConversionReport ConversionStats Data DictField
InlineCode InlineCodeKind InlineSemantic MatchResult Meta NativeCode Origin
PlaceholderOccurrence PlaceholderProjection PlaceholderRole PlaceholderSyntax
PlaceholderValueType Plural PluralCategory ReformedTarget Segment StreamingStructure
StreamingTargetSplit StringMode TagAttribute TagIntegrityError TagSyntax Tags TargetData
TargetTags TextPart TieData TieType TranslationRow TranslationStatus UnsupportedTagPolicy
iter_rendered legacy_parts_match_text render_segment segment_from_legacy
""".split()


def test_export_list_holds_the_47_names_in_order():
    assert pavix.types.__all__ == NAMES
    assert len(NAMES) == 47


@pytest.mark.parametrize(
    ("name", "module"),
    [
        ("TieType", pavix.data.tag_types),
        ("Data", pavix.data.structure),
        ("ReformedTarget", pavix.placeholders),
        ("legacy_parts_match_text", pavix._types.content),
        ("MatchResult", pavix._types.match),
    ],
)
def test_names_are_the_defining_modules_objects(name, module):
    assert getattr(pavix.types, name) is getattr(module, name)


def test_every_name_is_served_and_kept_once_asked_for():
    # Names are imported from their modules on first use, so that importing one module of
    # the package (the inline-content types) does not load the others.
    for name in NAMES:
        value = getattr(pavix.types, name)
        assert vars(pavix.types)[name] is value


def test_importing_the_inline_content_types_loads_no_other_type_module():
    code = (
        "import sys, pavix.types.content; "
        "print([m for m in ('pavix.data.structure', 'pavix.placeholders', 'pavix.data.targets') "
        "if m in sys.modules])"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "[]"


def match(**changes):
    fields = dict(
        unit_id="u1",
        score=0.5,
        kind="fuzzy",
        source_equal=False,
        tags_equal=True,
        previous_equal=False,
        next_equal=False,
    )
    return MatchResult(**{**fields, **changes})


def test_match_result_defaults():
    result = match()
    assert (result.translation, result.placeholders_reformed, result.can_apply) == (
        None,
        False,
        False,
    )


def test_match_result_takes_an_integer_score_as_float():
    score = match(score=1).score
    assert score == 1.0 and type(score) is float


@pytest.mark.parametrize("changes", [{"score": "1"}, {"kind": None}, {"source_equal": 1}])
def test_match_result_checks_its_fields(changes):
    with pytest.raises(TypeError):
        match(**changes)


def test_match_result_is_a_plain_record():
    result = match(translation="Bonjour", can_apply=True)
    assert pickle.loads(pickle.dumps(result)) == result
    assert result != match()
    with pytest.raises(TypeError):
        hash(result)
    derived = type("Derived", (MatchResult,), {})
    with pytest.raises(TypeError, match="cannot be subclassed"):
        derived("u1", 1.0, "exact", True, True, True, True)
