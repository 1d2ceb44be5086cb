"""Hostile inputs for every placeholder entry point, for a given number of minutes.

    python fuzz/placeholders.py --minutes 30

Run it against the sanitizer build (scripts/fuzz.sh sets that up): a crash, a sanitizer
report or an exception outside the documented ones (TypeError, ValueError, OverflowError,
UnicodeEncodeError for lone surrogates) is a finding. Each finding is printed with the input
hypothesis shrank it to, and the run ends with the number of executions per entry point.
"""

import argparse
import collections
import sys
import time
from types import SimpleNamespace

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from pavix import _nativeformat as native
from pavix.data.structure import CodePart, Data, Tags, TargetData, TargetTags, TextPart
from pavix.data.tag_types import TieData, TieType
from pavix.placeholders import (
    PlaceholderSyntax,
    canonicalize,
    detect,
    literalize_data,
    project,
    project_data,
    reform,
    resolve_data,
)


class Propagated(Exception):
    """Raised by the caller's own objects; it must reach the caller unchanged."""


EXPECTED = (TypeError, ValueError, OverflowError, UnicodeEncodeError, Propagated)
EXECUTIONS = collections.Counter()

# ---- texts -----------------------------------------------------------------------------

FRAGMENTS = [
    "{",
    "}",
    "{{",
    "}}",
    "{{{",
    "}}}",
    "%",
    "%%",
    "$",
    "${",
    "\\",
    "\\(",
    ")",
    "(",
    "~",
    "~~",
    "'",
    '"',
    "[",
    "]",
    "<",
    ">",
    ":",
    ",",
    "!",
    "#",
    "/",
    "|",
    "*",
    ".",
    "-",
    "+",
    " ",
    "\t",
    "\n",
    "\u00a0",
    "\u3000",
    "\x1f",
    "\x00",
    "é",
    "日本",
    "\U0001f600",
    "\ud800",
    "%s",
    "%1$d",
    "%(name)s",
    "%-*.*f",
    "%lld",
    "%L1",
    "%n",
    "%1%",
    "%[2]d",
    "%<a>s",
    "%{a}",
    "{0}",
    "{}",
    "{name!r:>10}",
    "{0:{1}}",
    "{a, plural, one {#} other {#s}}",
    "{$x :number}",
    "{ $n -> [one] a *[other] b }",
    "{{#items}}",
    "{{/items}}",
    "{{! c }}",
    "${a.b}",
    "$HOME",
    "${x:-y}",
    "\\(a + b)",
    "~a",
    "~10,2F",
    "~:d",
    "%H",
    "/a%20b",
    "http://x/%41",
    "?q=%2F",
    "{PAVIX_P",
    "{PAVIX_P1}",
    "{PAVIX_P2}",
    "{PAVIX_P01}",
    "{PAVIX_X_P1}",
    "_P",
    "PAVIX",
    "0",
    "9",
    "a",
    "Z",
    "_",
]
TEXT = st.lists(st.one_of(st.sampled_from(FRAGMENTS), st.text(max_size=4)), max_size=40).map(
    "".join
)
# Long runs of one hostile fragment stress the linear-time promises.
REPEATED = st.builds(
    lambda unit, count, tail: unit * count + tail,
    st.sampled_from(["{", "{{", "%(", "{\\{", "${", "~", "\\(", "{a ", "%<%{%[", "{0:{", "a%41"]),
    st.integers(0, 3000),
    st.sampled_from(["", "}", ")", "}}", ">]}", "x"]),
)


class Text(str):
    """A str subclass, as callers may pass."""


TEXTS = st.one_of(TEXT, TEXT, REPEATED, TEXT.map(Text))


# ---- hostile option values -------------------------------------------------------------


class Shifty(str):
    """A str whose hooks run interpreter code while the native side reads it."""

    def __hash__(self):
        return 1

    def __eq__(self, other):
        return False

    def __iter__(self):
        raise Propagated("not to be iterated")


class BadIndex:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        if isinstance(self.value, Exception):
            raise self.value
        return self.value


def exploding(items):
    yield from items
    raise Propagated("iteration broke")


def reentrant(items):
    """Calls back into the placeholder functions while the native side reads the options."""
    for item in items:
        detect("%s {x} %d", ["c-printf", "python-brace"])
        project("a %s b")
        yield item


SYNTAX_NAMES = [m.value for m in PlaceholderSyntax] + ["c", "PYTHON_BRACE", " swift ", "python"]
SYNTAX_ITEM = st.one_of(
    st.sampled_from(list(PlaceholderSyntax)),
    st.sampled_from(SYNTAX_NAMES),
    st.sampled_from(SYNTAX_NAMES).map(Shifty),
    st.text(max_size=8),
    st.sampled_from([None, 3, b"c", 1.5]),
)
SYNTAXES = st.one_of(
    st.none(),
    st.lists(SYNTAX_ITEM, max_size=5),
    st.lists(SYNTAX_ITEM, max_size=5).map(tuple),
    st.lists(SYNTAX_ITEM, max_size=5).map(lambda items: (i for i in items)),
    st.lists(SYNTAX_ITEM, max_size=3).map(exploding),
    st.lists(SYNTAX_ITEM, max_size=3).map(reentrant),
    st.sampled_from(["c-printf", 5, b"x", {"c-printf": 1}]),
)
FLAG_WORDS = [
    "c-format",
    "no-c-format",
    "python-format",
    "possible-qt-format",
    "pass-sh-format",
    "fuzzy",
    "no-python-brace-format",
    "kde-format",
    "",
    ",",
    " \t",
]
FLAGS = st.one_of(
    st.none(),
    st.lists(
        st.one_of(
            st.lists(st.sampled_from(FLAG_WORDS), max_size=4).map(", ".join),
            st.text(max_size=12),
            st.sampled_from(FLAG_WORDS).map(Shifty),
            st.sampled_from([None, 1, b"c-format"]),
        ),
        max_size=4,
    ),
    st.sampled_from(["c-format", 3, (x for x in ["c-format"])]),
)
LIMIT = st.one_of(
    st.none(),
    st.integers(-(2**70), 2**70),
    st.integers(0, 64),
    st.sampled_from([True, False, "3", 2.0, BadIndex(5), BadIndex(-1), BadIndex(ValueError())]),
)
OPTIONS = st.fixed_dictionaries(
    {},
    optional={
        "syntaxes": SYNTAXES,
        "gettext_flags": FLAGS,
        "auto_detect": st.one_of(st.booleans(), st.sampled_from([0, 1, None])),
        "max_input_bytes": LIMIT,
        "max_occurrences": LIMIT,
        "max_placeholder_bytes": LIMIT,
        "max_nesting": LIMIT,
    },
)

# ---- units -------------------------------------------------------------------------------

TIE_TYPES = list(TieType)
ATTRIBUTE_NAMES = [
    "pavix.placeholder.kind",
    "pavix.placeholder.syntax",
    "pavix.placeholder.key",
    "pavix.placeholder.role",
    "pavix.placeholder.value_type",
    "pavix.placeholder.sequence",
    "pavix.placeholder.token",
    "title",
    "pavix.placeholder.other",
]
ATTRIBUTE_VALUES = [
    "runtime",
    "inline",
    "1",
    "2",
    "+1",
    "-1",
    "x",
    "{PAVIX_P1}",
    "{PAVIX_P2}",
    "{PAVIX_X_P1}",
    "{PAVIX_P",
    "c-printf",
    "",
]
IDS = ["ph", "b1", "b2", "pavix-ph-1", "pavix-ph-2", "x"]


class Key(str):
    """Equal as text to another key, stored apart in a dict."""

    def __hash__(self):
        return hash(("key", str(self)))

    def __eq__(self, other):
        return self is other


TIES = st.builds(
    lambda id, kind, attributes, pair, original: TieData(
        id, kind, attributes, pair_id=pair, original_text=original
    ),
    st.sampled_from(IDS),
    st.sampled_from(TIE_TYPES),
    st.dictionaries(
        st.sampled_from(ATTRIBUTE_NAMES), st.sampled_from(ATTRIBUTE_VALUES), max_size=7
    ),
    st.sampled_from([None, "p", "q"]),
    st.one_of(st.none(), st.sampled_from(["%s", "{0}", ""])),
)
TAG_MAP = st.dictionaries(
    st.one_of(st.sampled_from(IDS), st.sampled_from(IDS).map(Key)), TIES, max_size=4
)
PARTS = st.lists(
    st.one_of(st.sampled_from(FRAGMENTS).map(TextPart), st.sampled_from(IDS).map(CodePart)),
    max_size=6,
)
TARGET = st.builds(
    lambda text, tags: TargetData(text, tags=tags),
    st.one_of(st.none(), TEXT),
    st.one_of(st.none(), st.builds(TargetTags, TAG_MAP, PARTS)),
)
RAW_UNIT = st.builds(
    lambda source, target, targets, tags: Data(source, target=target, targets=targets, tags=tags),
    TEXT,
    st.one_of(st.none(), TEXT),
    st.dictionaries(st.sampled_from(["fr", "de", "ja"]), TARGET, max_size=2),
    st.one_of(st.none(), st.builds(Tags, TAG_MAP, TAG_MAP, PARTS, PARTS)),
)


def projected_unit(unit, options, translation):
    """A unit projected for real, then given a translation that shuffles its tokens."""
    try:
        projected = project_data(unit, **options)
    except EXPECTED:
        return unit
    tokens = projected.source.split("{")
    return Data(
        projected.source,
        target=projected.target,
        targets={"fr": TargetData("{".join(translation(tokens)))},
        tags=projected.tags,
    )


TRANSLATIONS = st.sampled_from(
    [lambda t: t, lambda t: list(reversed(t)), lambda t: t + t, lambda t: t[:-1], lambda t: t[1:]]
)
UNITS = st.one_of(
    RAW_UNIT,
    st.builds(projected_unit, RAW_UNIT, st.just({}), TRANSLATIONS),
    st.builds(
        projected_unit, RAW_UNIT, st.just({"syntaxes": ["c-printf", "python-brace"]}), TRANSLATIONS
    ),
)
LOOKALIKES = st.builds(
    lambda source, target, parts: SimpleNamespace(
        source=source,
        target=target,
        targets=[],
        plural=None,
        tags=SimpleNamespace(
            source_tag_map={}, target_tag_map={}, source_parts=parts, target_parts=[]
        ),
        meta=None,
        status=None,
        comments=[],
        previous_context=None,
        next_context=None,
        extensions={},
    ),
    TEXT,
    st.one_of(st.none(), TEXT, st.just(5)),
    st.one_of(PARTS, st.just(None), st.just("parts")),
)


# ---- the drives --------------------------------------------------------------------------


def run(name, call, expected=EXPECTED):
    EXECUTIONS[name] += 1
    try:
        call()
    except expected:
        pass


SETTINGS = settings(
    max_examples=300,
    deadline=None,
    database=None,
    suppress_health_check=list(HealthCheck),
)


def drive_texts(text, options):
    run("detect", lambda: detect(text, **options))
    run("project", lambda: project(text, **options))
    run("canonicalize", lambda: canonicalize(text, **options))
    run("detect_placeholders", lambda: native.detect_placeholders(text, **options))
    run("project_placeholders", lambda: native.project_placeholders(text, **options))
    run("canonicalize_placeholders", lambda: native.canonicalize_placeholders(text, **options))


def drive_reform(source, target, query, options):
    run("reform", lambda: reform(source, target, query, **options))
    run("reform_placeholders", lambda: native.reform_placeholders(source, target, query, **options))


def drive_units(unit, options, runtime, inline, targets):
    switches = {
        "runtime_placeholders": runtime,
        "inline_placeholders": inline,
        "project_targets": targets,
    }
    run("project_data", lambda: project_data(unit, **switches, **options))
    run("resolve_data", lambda: resolve_data(unit))
    run("literalize_data", lambda: literalize_data(unit))


def drive_lookalikes(unit):
    # The native functions read any object attribute by attribute: a missing one is the
    # interpreter's AttributeError.
    expected = (*EXPECTED, AttributeError)
    run("project_data_placeholders", lambda: native.project_data_placeholders(unit), expected)
    run("resolve_data_placeholders", lambda: native.resolve_data_placeholders(unit), expected)
    run(
        "literalize_data_placeholders",
        lambda: native.literalize_data_placeholders(unit),
        expected,
    )


DRIVES = [
    (drive_texts, (TEXTS, OPTIONS)),
    (drive_reform, (TEXTS, TEXTS, TEXTS, OPTIONS)),
    (drive_units, (UNITS, OPTIONS, st.booleans(), st.booleans(), st.booleans())),
    (drive_lookalikes, (st.one_of(LOOKALIKES, st.sampled_from([None, "Hello", 5, object()])),)),
]


def fresh(body, strategies):
    """`body` as a new hypothesis test: each round starts with no search state, so a long
    run keeps its memory bounded."""

    def test(values):
        body(*values)

    test.__name__ = body.__name__
    return SETTINGS(given(st.tuples(*strategies))(test))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=1.0)
    minutes = parser.parse_args().minutes
    start = time.monotonic()
    findings = 0
    rounds = 0
    while time.monotonic() - start < minutes * 60:
        for body, strategies in DRIVES:
            try:
                fresh(body, strategies)()
            except Exception as error:  # a finding: report it and go on with the others
                findings += 1
                print(f"FINDING in {body.__name__}: {type(error).__name__}: {error}", flush=True)
        rounds += 1
        elapsed = time.monotonic() - start
        print(
            f"round {rounds}: {sum(EXECUTIONS.values())} executions in {elapsed:.0f} s", flush=True
        )
    elapsed = time.monotonic() - start
    print(
        f"{sum(EXECUTIONS.values())} executions in {elapsed / 60:.1f} minutes, {findings} findings"
    )
    for name, count in sorted(EXECUTIONS.items()):
        print(f"  {name:32} {count}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
