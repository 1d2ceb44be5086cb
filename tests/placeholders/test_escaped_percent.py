"""A doubled percent sign is one literal percent sign wherever a printf syntax is tried."""

import pytest

from pavix.placeholders import detect

# (text, syntaxes, gettext_flags, the placeholders found as (offset, text))
ESCAPED_PERCENT = [
    # printf family, named or by flag: the pair is consumed whole.
    ("%%d", ["c-printf"], None, []),
    ("100%% done", ["c-printf"], None, []),
    ("%%%d", ["c-printf"], None, [(2, "%d")]),
    ("%%%%s", ["php-printf"], None, []),
    ("%%s of %s", ["perl-printf"], None, [(7, "%s")]),
    ("50%% (%(n)s)", ["python-percent"], None, [(6, "%(n)s")]),
    ("100%% done", ["python-format"], None, []),
    ("100%% done", None, ["python-format"], []),
    ("%%1$s", None, ["c-format"], []),
    # Automatic detection tries c-printf, so the pair is literal there too.
    ("100%% done", None, None, []),
    ("%%1 and %1", None, None, [(8, "%1")]),
    # Qt, boost and Object Pascal alone keep reading the second sign as a start of its own.
    ("%%1", ["qt-arg"], None, [(1, "%1")]),
    ("%%1%", ["boost"], None, [(1, "%1%")]),
    ("%%1", None, ["no-c-format"], [(1, "%1")]),
    # As soon as a printf syntax is tried beside Qt, the pair is literal.
    ("%%1", ["qt-arg", "c-printf"], None, []),
    # A switched-off printf syntax is not tried, so it does not make the pair literal.
    ("%%1", ["qt-arg"], ["c-format, no-c-format"], [(1, "%1")]),
]


@pytest.mark.parametrize(("text", "syntaxes", "flags", "found"), ESCAPED_PERCENT)
def test_escaped_percent(text, syntaxes, flags, found):
    occurrences = detect(text, syntaxes, flags)
    assert [(o.start_byte, o.original_text) for o in occurrences] == found


@pytest.mark.parametrize("text", ["100%% done", "%%d", "%%%d", "50%%s", "%%(a)s%(b)s"], ids=repr)
def test_python_percent_agrees_with_the_percent_operator(text):
    # The % operator is the oracle: it needs exactly one value per detected conversion.
    occurrences = detect(text, ["python-percent"])
    named = [o.key for o in occurrences if o.key_start_byte is not None]
    if named:
        assert text % {name: 1 for name in named}
    else:
        assert text % ((1,) * len(occurrences)) is not None
        with pytest.raises(TypeError):
            text % ((1,) * (len(occurrences) + 1))
