import sys

import pytest
from hypothesis import given
from hypothesis import strategies as st
from matching.match_reference import (
    reference_match_text,
    reference_normalize,
    reference_normalize_canonical,
)

from pavix._matching.document import (
    _canonical_match_text,
    _context_text,
    _normalize_canonical_text,
    _normalize_text,
    _tags_signature,
    _tokens,
)
from pavix.data.structure import AdjacentContext, Data, Tags
from pavix.data.tag_types import TieData, TieType
from pavix.placeholders import CanonicalPlaceholderText, canonicalize

WHITE_SPACE = (
    "\t\n\x0b\x0c\r\x1c\x1d\x1e\x1f \x85\xa0\u1680"
    + "".join(map(chr, range(0x2000, 0x200B)))
    + "\u2028\u2029\u202f\u205f\u3000"
)

# Texts drawn from white space, letters whose folding changes their length, separators and
# the sentinel's own letters, so that every rule meets its neighbours.
match_texts = st.text(
    alphabet=st.sampled_from(
        list(WHITE_SPACE) + list("aBß\u0130\ufb01\u200b\ufeffKPAVIXpavix0\ufdd0\ufdef%s{}")
    )
    | st.characters(),
    max_size=40,
)


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        ("  Hello\tWORLD \n", "hello world"),
        ("Straße", "strasse"),
        ("", ""),
        ("  \u3000 ", ""),
        ("a\u200bb", "a\u200bb"),
        ("\ufb01 \u0130", "fi i\u0307"),
        ("a\x1fb", "a b"),
    ],
)
def test_normalize_text(value, expected):
    assert _normalize_text(value) == expected == reference_normalize(value)


def test_the_white_space_set_is_the_interpreters():
    assert len(WHITE_SPACE) == 29
    assert _normalize_text(f"a{WHITE_SPACE}b\ufeffc") == "a b\ufeffc"


def test_case_folding_equals_the_interpreters_for_every_code_point():
    letters = "".join(
        chr(c)
        for c in range(sys.maxunicode + 1)
        if not 0xD800 <= c <= 0xDFFF and not chr(c).isspace()
    )
    spaced = " ".join(letters)
    assert _normalize_text(spaced) == reference_normalize(spaced)


@given(match_texts)
def test_normalize_text_equals_split_and_casefold(value):
    assert _normalize_text(value) == reference_normalize(value)


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        ("a \x1f  B", "a \x1f b"),
        ("a\x1f  B", "a\x1f b"),
        ("\x1f\x1f\x1f", "\x1f\x1f\x1f"),
        ("  \x1fX\x1f  ", "\x1fx\x1f"),
        # The first sentinel's text, in any letter case, is ordinary text.
        ("\ufdd0pAvIx0\ufdef \x1f", "\ufdd0pavix0\ufdef \x1f"),
    ],
)
def test_normalize_canonical_text_keeps_unit_separators(value, expected):
    assert _normalize_canonical_text(value) == expected == reference_normalize_canonical(value)


@given(match_texts)
def test_normalize_canonical_text_equals_the_sentinel_rule(value):
    assert _normalize_canonical_text(value) == reference_normalize_canonical(value)


@pytest.mark.parametrize(
    "value",
    ["Delete %s?", "  Open {0}\tFILES  ", "%1$s of %2$d", "Hello ${name}!", "plain", "", "100%"],
)
def test_canonical_match_text_is_the_normalized_canonical_form(value):
    canonical = canonicalize(value)
    assert _canonical_match_text(value) == CanonicalPlaceholderText(
        text=reference_match_text(value), signature=canonical.signature
    )


@pytest.mark.parametrize(
    ("first", "second"),
    [("Delete %s?", "delete  %1$s?"), ("Open {0}", "OPEN {name}"), ("Save\tall", " save all ")],
)
def test_written_forms_the_engine_unifies_share_one_match_text(first, second):
    assert _canonical_match_text(first).text == _canonical_match_text(second).text


def test_canonical_match_text_raises_the_placeholder_engines_error():
    with pytest.raises(ValueError) as expected:
        canonicalize("%s" * 5000)
    with pytest.raises(ValueError) as raised:
        _canonical_match_text("%s" * 5000)
    assert str(raised.value) == str(expected.value)


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        ("", set()),
        ("a a b", {"a", "b"}),
        ("x \x1fpavix:printf:0:value:string\x1f y", {"x", "pavix:printf:0:value:string", "y"}),
        ("a\u200bb\u3000c", {"a\u200bb", "c"}),
    ],
)
def test_tokens(value, expected):
    assert _tokens(value) == expected == set(value.split())


def _code(ref, kind, order, pair_id=None):
    return ref, TieData(id=ref, type=kind, order=order, pair_id=pair_id)


@pytest.mark.parametrize(
    ("tags", "expected"),
    [
        (None, ()),
        (Tags(), ()),
        (
            # Sorted by order; codes of equal order stay in tag-map insertion order.
            Tags(
                source_tag_map=dict(
                    [
                        _code("3", TieType.B_CLOSE, 3, "p1"),
                        _code("br", TieType.BR, 3),
                        _code("1", TieType.B_OPEN, 1, "p1"),
                    ]
                ),
                target_tag_map=dict([_code("t", TieType.EM_OPEN, 0)]),
            ),
            (("b.open", "p1"), ("b.close", "p1"), ("br.standalone", None)),
        ),
    ],
)
def test_tags_signature(tags, expected):
    assert _tags_signature(Data(source="s", tags=tags)) == expected


@pytest.mark.parametrize(
    ("context", "expected"),
    [
        (None, None),
        (AdjacentContext(source=None), None),
        (AdjacentContext(source=""), ""),
        (AdjacentContext(source="Previous"), "Previous"),
        (object(), None),
    ],
)
def test_context_text(context, expected):
    assert _context_text(context) == expected


def test_context_text_refuses_a_source_that_is_no_text():
    class Context:
        source = 3

    with pytest.raises(TypeError, match="str or None"):
        _context_text(Context())


@pytest.mark.parametrize(
    "function", [_normalize_text, _normalize_canonical_text, _canonical_match_text, _tokens]
)
def test_match_text_functions_take_only_text(function):
    with pytest.raises(TypeError, match="value: str"):
        function(b"bytes")
