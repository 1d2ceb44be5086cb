import itertools

import polib
import pytest
from hypothesis import given
from hypothesis import strategies as st
from matching.match_reference import reference_ratio

from pavix._matching.document import _canonical_match_text, _ratio


def _corpus_texts(paths):
    """Match texts of msgids and msgstrs of every catalogue: short labels, sentences,
    placeholder-bearing strings, and paragraphs of 200 code points and more, where difflib's
    junk heuristic sets in."""
    texts = []
    for path in paths:
        entries = [entry for entry in polib.pofile(str(path)) if entry.msgstr]
        step = max(1, len(entries) // 30)
        for entry in entries[::step]:
            texts.append(_canonical_match_text(entry.msgid).text)
            texts.append(_canonical_match_text(entry.msgstr).text)
    return texts


def test_ratio_equals_difflib_on_corpus_pairs(corpus_catalogues):
    texts = _corpus_texts(corpus_catalogues)
    assert any(len(text) >= 200 for text in texts)
    pairs = list(zip(texts, texts[1:], strict=False)) + list(itertools.combinations(texts[:80], 2))
    mismatched = [
        (a, b)
        for a, b in pairs
        for first, second in ((a, b), (b, a))
        if _ratio(first, second) != reference_ratio(first, second)
    ]
    assert mismatched == []


@pytest.mark.parametrize(
    ("a", "b"),
    [
        ("", ""),
        ("", "abc"),
        ("abcd", "bcde"),
        ("Straße", "strasse"),
        # b has 200 or more code points: its frequent code points cannot start a block, so
        # the ratio depends on which text is the second.
        ("a b" * 10, ("a" * 50 + " " + "b" * 150 + " x") * 2),
        (("a" * 50 + " " + "b" * 150 + " x") * 2, "a b" * 10),
        ("x" + "ab" * 150, "ab" * 150 + "x"),
        # At exactly 200 code points "a", "b" and "c" are frequent: nothing can start a block.
        ("xabcab", ("ab" * 3 + "c") * 28 + "abcd"),
        ("xabcab", ("ab" * 3 + "c") * 28 + "abc"),
        # 200 code points: three occurrences are allowed, four are frequent.
        ("xabc", "abc" * 3 + "q" * 191),
        ("xabc", "abc" * 4 + "q" * 188),
        ("\U0001f600 smile \U0001f600", "smile \U0001f600"),
    ],
)
def test_ratio_equals_difflib(a, b):
    assert _ratio(a, b) == reference_ratio(a, b)


def test_the_junk_heuristic_makes_the_ratio_one_sided():
    a, b = "ab" * 30, ("a" * 3 + "b") * 60
    assert _ratio(a, b) != _ratio(b, a)


@given(
    st.text(alphabet="ab c", max_size=320),
    st.text(alphabet="ab c", max_size=320),
)
def test_ratio_equals_difflib_on_few_letters(a, b):
    assert _ratio(a, b) == reference_ratio(a, b)


@given(st.text(max_size=60), st.text(max_size=260))
def test_ratio_equals_difflib_on_any_text(a, b):
    assert _ratio(a, b) == reference_ratio(a, b)
