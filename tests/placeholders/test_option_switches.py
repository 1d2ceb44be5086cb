"""Every option switch changes what each placeholder function does."""

import pytest

from pavix.data.structure import Data, Tags, TargetData
from pavix.data.tag_types import TieData, TieType
from pavix.placeholders import canonicalize, detect, project, project_data


def observe(function, text, **options):
    """What a function makes of `text`, in a form that shows whether placeholders were found."""
    if function is detect:
        return tuple(o.original_text for o in detect(text, **options))
    if function is project:
        return project(text, **options).text
    if function is canonicalize:
        return canonicalize(text, **options).signature
    return project_data(Data(text), **options).source


FUNCTIONS = [detect, project, canonicalize, project_data]

# (options, text, what each of detect, project, canonicalize and project_data then gives)
SWITCHES = [
    (
        {},
        "Hi %s {n}",
        [("%s", "{n}"), "Hi {PAVIX_P1} {PAVIX_P2}", "v1|printf:0:value:string;brace:1:value:any"]
        + ["Hi {PAVIX_P1} {PAVIX_P2}"],
    ),
    ({"auto_detect": False}, "Hi %s {n}", [(), "Hi %s {n}", "v1|", "Hi %s {n}"]),
    (
        {"syntaxes": ["python-brace"]},
        "Hi %s {n}",
        [("{n}",), "Hi %s {PAVIX_P1}", "v1|brace:0:value:any", "Hi %s {PAVIX_P1}"],
    ),
    (
        {"gettext_flags": ["c-format"]},
        "Hi %s {n}",
        [("%s",), "Hi {PAVIX_P1} {n}", "v1|printf:0:value:string", "Hi {PAVIX_P1} {n}"],
    ),
    (
        {"gettext_flags": ["no-c-format"]},
        "Hi %s {n}",
        [("{n}",), "Hi %s {PAVIX_P1}", "v1|brace:0:value:any", "Hi %s {PAVIX_P1}"],
    ),
    # An enabled syntax switches automatic detection off, whatever auto_detect says.
    (
        {"syntaxes": ["c-printf"], "auto_detect": True},
        "Hi %s {n}",
        [("%s",), "Hi {PAVIX_P1} {n}", "v1|printf:0:value:string", "Hi {PAVIX_P1} {n}"],
    ),
]

# (limit at its edge, limit one below, text, message when broken)
LIMITS = [
    ("max_input_bytes", 8, "Hi %s {n}", "placeholder input is 9 bytes; limit is 8"),
    ("max_occurrences", 1, "Hi %s {n}", "placeholder occurrence limit 1 exceeded"),
    ("max_placeholder_bytes", 4, "Hi %5.2f", "placeholder at byte 3 exceeds the 4-byte limit"),
    ("max_nesting", 1, "Hi {0:{1}}", "placeholder at byte 3 exceeds the nesting limit 1"),
]


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize(("options", "text", "expected"), SWITCHES)
def test_option_switches(function, options, text, expected):
    assert observe(function, text, **options) == expected[FUNCTIONS.index(function)]


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize(("limit", "broken_at", "text", "message"), LIMITS)
def test_limits_apply_exactly_at_their_value(function, limit, broken_at, text, message):
    observe(function, text, **{limit: broken_at + 1})
    with pytest.raises(ValueError, match="^" + message + "$"):
        observe(function, text, **{limit: broken_at})


@pytest.fixture
def unit(code, parts):
    """A unit with a placeholder and an inline code in its source, and a target."""
    bold = code("b1", TieType.BR)
    return Data(
        "a %s b",
        target="x %s",
        targets={"fr": TargetData("y %s")},
        tags=Tags(dict([bold]), {}, parts("a %s", ["b1"], " b"), []),
    )


# (switches of project_data, projected source, legacy target, per-locale target)
UNIT_SWITCHES = [
    ({}, "a {PAVIX_P1}{PAVIX_P2} b", "x {PAVIX_P1}", "y {PAVIX_P1}"),
    ({"runtime_placeholders": False}, "a %s{PAVIX_P1} b", "x %s", "y %s"),
    ({"inline_placeholders": False}, "a {PAVIX_P1} b", "x {PAVIX_P1}", "y {PAVIX_P1}"),
    ({"project_targets": False}, "a {PAVIX_P1}{PAVIX_P2} b", "x %s", "y %s"),
]


@pytest.mark.parametrize(("switches", "source", "target", "fr"), UNIT_SWITCHES)
def test_unit_switches(unit, switches, source, target, fr):
    projected = project_data(unit, **switches)
    assert (projected.source, projected.target, projected.targets["fr"].text) == (
        source,
        target,
        fr,
    )
    inline = projected.tags.source_tag_map["b1"]
    assert ("pavix.placeholder.token" in inline.attributes) is (
        switches.get("inline_placeholders", True)
    )
    assert isinstance(inline, TieData)
