import pytest

from pavix.placeholders import ReformedTarget, canonicalize, reform


@pytest.mark.parametrize(
    ("candidate_source", "candidate_target", "query", "syntaxes", "text", "changed"),
    [
        (
            "Hello {name}",
            "Bonjour {name}",
            "Hello {user}",
            ["python-brace"],
            "Bonjour {user}",
            True,
        ),
        ("Hello {name}", "Bonjour {name} !", "Hello {name}", None, "Bonjour {name} !", False),
        ("{a} {b}", "{b} {a}", "{x} {y}", None, "{y} {x}", True),
        # Only the key is rewritten: the format details stay as the translator wrote it.
        ("{0:.2f} of {1}", "{1}: {0:>8.1f}", "{n:.2f} of {m}", None, "{m}: {n:>8.1f}", True),
        ("%1$s %2$d", "%2$d %1$s", "%2$s %1$d", ["c-printf"], "%1$d %2$s", True),
        ("%(user)s", "%(user)s!", "%(name)s", ["python-percent"], "%(name)s!", True),
        # Sequential printf placeholders have no key to rewrite; a positional query keeps them.
        ("%s", "« %s »", "%1$s", ["c-printf"], "« %s »", False),
        ("No placeholders", "Pas de marqueurs", "No placeholders", None, "Pas de marqueurs", False),
        ("{n} file", "{n} fichier, {n}", "{count} file", None, "{count} fichier, {count}", True),
        # The query's key is copied as written: an empty go index writes no key at all.
        ("%[1]d", "x %[1]d", "%[]d", ["go-format"], "x %[]d", True),
        ("%[]d", "x %[]d", "%[2]d", ["go-format"], "x %[2]d", True),
        # float against an integer source is a compatible value type
        ("%1$d", "%1$.1f", "%2$d", ["c-printf"], "%2$.1f", True),
    ],
)
def test_reform(candidate_source, candidate_target, query, syntaxes, text, changed):
    result = reform(candidate_source, candidate_target, query, syntaxes)
    assert result == ReformedTarget(text, changed, canonicalize(query, syntaxes).signature)


@pytest.mark.parametrize(
    ("candidate_source", "candidate_target", "query", "syntaxes", "message"),
    [
        (
            "Hello {name}",
            "Hallo {name}",
            "Hello {a} {b}",
            None,
            'candidate placeholder signature "v1|brace:0:value:any" is incompatible with query '
            'signature "v1|brace:0:value:any;brace:1:value:any"',
        ),
        ("%d items", "%s items", "%s items", ["c-printf"], "is incompatible with query signature"),
        (
            "Hello {name}",
            "Bonjour {other}",
            "Hello {user}",
            None,
            'target placeholder "other" (python-brace) does not map to the candidate source',
        ),
        (
            "%1$d",
            "%1$s",
            "%1$d",
            ["c-printf"],
            'target placeholder "1" (c-printf) has an incompatible role or value type',
        ),
        # One side naming its argument and the other not: the candidate's key cannot be
        # carried over, and keeping it would name the wrong argument.
        (
            "Hello {name}",
            "Bonjour {name}",
            "Hello {}",
            None,
            'target placeholder "name" (python-brace) has an incompatible role or value type',
        ),
        (
            "Hello {}",
            "Bonjour {}",
            "Hello {name}",
            None,
            'target placeholder "@0" (python-brace) has an incompatible role or value type',
        ),
        (
            "%(name)s",
            "%(name)s !",
            "%s",
            ["python-percent"],
            'target placeholder "name" (python-percent) has an incompatible role or value type',
        ),
    ],
)
def test_reform_refuses_incompatible_candidates(
    candidate_source, candidate_target, query, syntaxes, message
):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        reform(candidate_source, candidate_target, query, syntaxes)


def test_output_limit_applies_to_the_reformed_text():
    with pytest.raises(
        ValueError, match="^reformed placeholder output exceeds the 13-byte limit at 14 bytes$"
    ):
        reform("{a}", "Bonjour {a}", "{abcd}", max_input_bytes=13)
