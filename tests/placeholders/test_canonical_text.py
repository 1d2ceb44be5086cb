import pytest

from pavix.placeholders import CanonicalPlaceholderText, canonicalize

M = "\x1f"


def marker(family, slot, role="value", value_type="any"):
    return f"{M}pavix:{family}:{slot}:{role}:{value_type}{M}"


@pytest.mark.parametrize(
    ("text", "syntaxes", "canonical", "signature"),
    [
        ("", None, "", "v1|"),
        ("No placeholders here", None, "No placeholders here", "v1|"),
        (
            "Total: {count} of {0}{0}",
            ["python-brace"],
            f"Total: {marker('brace', 0)} of {marker('brace', 1)}{marker('brace', 1)}",
            "v1|brace:0:value:any;brace:1:value:any;brace:1:value:any",
        ),
        (
            "%s and %s",
            ["c-printf"],
            f"{marker('printf', 0, value_type='string')} and "
            f"{marker('printf', 1, value_type='string')}",
            "v1|printf:0:value:string;printf:1:value:string",
        ),
        (
            "%1$s %1$s",
            ["c-printf"],
            f"{marker('printf', 0, value_type='string')} "
            f"{marker('printf', 0, value_type='string')}",
            "v1|printf:0:value:string;printf:0:value:string",
        ),
        (
            # One family and one key share a slot even across syntaxes.
            "{1} %(1)d",
            ["python-brace", "python-percent"],
            f"{marker('brace', 0)} {marker('printf', 1, value_type='integer')}",
            "v1|brace:0:value:any;printf:1:value:integer",
        ),
        (
            "{n, plural, one {# file} other {# files}}",
            ["icu"],
            marker("message", 0, "selector", "number"),
            "v1|message:0:selector:number",
        ),
        (
            # A literal separator character is doubled and leaves the signature alone.
            f"a{M}b %d",
            None,
            f"a{M}{M}b {marker('printf', 0, value_type='integer')}",
            "v1|printf:0:value:integer",
        ),
    ],
)
def test_canonical_text_and_signature(text, syntaxes, canonical, signature):
    assert canonicalize(text, syntaxes) == CanonicalPlaceholderText(canonical, signature)


def test_placeholder_spelling_does_not_change_the_match_form():
    assert canonicalize("Hello {name}") == canonicalize("Hello {user}")
    assert canonicalize("Hello {name}").text != canonicalize("Hello  {user}").text


def test_text_over_the_input_limit_fails():
    with pytest.raises(ValueError, match="^placeholder input is 6 bytes; limit is 5$"):
        canonicalize("abcdef", max_input_bytes=5)
