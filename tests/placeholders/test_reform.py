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
        # A number names the source's argument of that number, however the source writes it:
        # "%2$s" of a keyless source is its second "%s", as gettext reads it.
        ("%s to %s", "%2$s へ %1$s", "%s to %s", None, "%2$s へ %1$s", False),
        ("%s to %s", "%2$s へ %1$s", "%2$s to %1$s", None, "%1$s へ %2$s", True),
        ("%2$s to %1$s", "%1$s へ %2$s", "%s to %s", None, "%2$s へ %1$s", True),
        ("{} of {}", "{1} / {0}", "{} of {}", None, "{1} / {0}", False),
        ("{} of {:>4}", "{1:>4} / {0}", "{1} of {0:>4}", None, "{0:>4} / {1}", True),
        # Keyless placeholders that no longer take the query's arguments by their places are
        # numbered, each family on its own; in the same order they stay as they are.
        ("%s to %s", "%s を %s へ", "%2$s to %1$s", None, "%2$s を %1$s へ", True),
        ("%s to %s", "%s を %s へ", "%1$s to %2$s", None, "%s を %s へ", False),
        ("{} of {}", "{:>3} / {}", "{1} of {0}", None, "{1:>3} / {0}", True),
        # A "*" takes an argument of its own: "%2$.*1$s" is the keyless "%.*s".
        (
            "'%.*s' in '%s'",
            "'%3$s' 中 '%2$.*1$s'",
            "'%.*s' in '%s'",
            None,
            "'%3$s' 中 '%2$.*1$s'",
            False,
        ),
        ("%*d %s", "%3$s %2$*1$d", "%2$*1$d %3$s", None, "%3$s %2$*1$d", False),
        # A date format's directives take no argument: a translation prints the parts of a
        # date in its own order, with directives of its own, for the same date format.
        ("%I:%M:%S %p", "%p%I時%M分%S秒", "%I:%M:%S %p", None, "%p%I時%M分%S秒", False),
        ("%m/%d/%y", "%-d %b %Y", "At %m/%d/%y", None, "%-d %b %Y", False),
        ("%a %e %Y", "%Y年 %e日 (%a)", "%e %a %Y", None, "%Y年 %e日 (%a)", False),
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
        # A number the source has no argument for, or an argument of another kind.
        (
            "%s to %s",
            "%3$s へ %1$s",
            "%s to %s",
            None,
            'target placeholder "3" (c-printf) does not map to the candidate source',
        ),
        (
            "%*d %s",
            "%2$s",
            "%*d %s",
            None,
            'target placeholder "2" (c-printf) has an incompatible role or value type',
        ),
        # A translation keeps the "*" of its source placeholder: "%2$s" of a source "%.*s"
        # would print its string without the length.
        (
            "Show %.*s",
            "Zeige %2$s",
            "Show %.*s",
            None,
            'target placeholder "2" (c-printf) has an incompatible role or value type',
        ),
        # The query's placeholder takes no "*" argument where the source's does.
        (
            "operand %u of %.*s",
            "операнд %u «%.*s»",
            "Can not do %d byte %s",
            None,
            'target placeholder "@1" (c-printf) has an incompatible role or value type',
        ),
        # A "*" is not renumbered for a query that takes its arguments in another order.
        (
            "%s in %.*s",
            "%s 中 %.*s",
            "%3$s in %2$.*1$s",
            None,
            'target placeholder "@1" (c-printf) has an incompatible role or value type',
        ),
        # printf cannot write the query's name where the translation writes a number.
        (
            "%s",
            "%1$s !",
            "%(n)s",
            ["python-percent", "c-printf"],
            'target placeholder "1" (python-percent) has an incompatible role or value type',
        ),
        # A date format fits only a query that prints the same parts of a date.
        (
            "%d %H:%M",
            "%H時%M分 %d日",
            "%d books",
            None,
            'target placeholder "@0" (c-printf) has an incompatible role or value type',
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
