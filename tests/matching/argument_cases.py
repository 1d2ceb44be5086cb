"""Stored translations and queries whose placeholders meet in every way a matcher must carry
a translation over: reordered arguments, keyless against numbered, renamed arguments, the token
form. Shared by the document matcher's tests and the translation memory's."""

import polib
import pytest
from placeholder_arguments import keeps_arguments

# (msgid, msgstr, flags, query, translation handed out or None, placeholders_reformed)
CASES = [
    pytest.param(
        "Copy %1$s to %2$s",
        "%2$s へ %1$s をコピー",
        ["c-format"],
        "Copy %s to %s",
        "%2$s へ %1$s をコピー",
        False,
        id="numbered-source-keyless-query",
    ),
    pytest.param(
        "Copy %1$s to %2$s",
        "%2$s へ %1$s をコピー",
        ["c-format"],
        "Copy %2$s to %1$s",
        "%1$s へ %2$s をコピー",
        True,
        id="numbered-query-in-other-order",
    ),
    # "%2$s" of a translation is its keyless source's second "%s", as gettext reads it.
    pytest.param(
        "Copy %s to %s",
        "%2$s へ %1$s をコピー",
        ["c-format"],
        "Copy %s to %s",
        "%2$s へ %1$s をコピー",
        False,
        id="keyless-source-reordered",
    ),
    pytest.param(
        "%s of %d",
        "%2$d / %1$s",
        [],
        "%s of %d",
        "%2$d / %1$s",
        False,
        id="keyless-source-reordered-no-flag",
    ),
    pytest.param(
        "Copy %s to %s",
        "%2$s へ %1$s をコピー",
        ["c-format"],
        "Copy %2$s to %1$s",
        "%1$s へ %2$s をコピー",
        True,
        id="keyless-source-reordered-numbered-query",
    ),
    # A keyless translation of a keyless source, asked for by a query that numbers its
    # arguments in another order: its placeholders name the query's arguments.
    pytest.param(
        "Copy %s to %s",
        "%s を %s へコピー",
        ["c-format"],
        "Copy %2$s to %1$s",
        "%2$s を %1$s へコピー",
        True,
        id="keyless-translation-numbered-query",
    ),
    pytest.param(
        "{} of {}", "{1} / {0}", [], "{} of {}", "{1} / {0}", False, id="brace-keyless-source"
    ),
    # A date format's directives take no argument: the translation prints them in its order.
    pytest.param(
        "%I:%M:%S %p",
        "%p%I時%M分%S秒",
        [],
        "%I:%M:%S %p",
        "%p%I時%M分%S秒",
        False,
        id="date-directives-reordered",
    ),
    pytest.param(
        "Alarm at %I:%M:%S %p",
        "%p%I時%M分%S秒にアラーム",
        [],
        "Timer at %I:%M:%S %p",
        "%p%I時%M分%S秒にアラーム",
        False,
        id="date-directives-reordered-other-words",
    ),
    # A query in token form meets the unit as it is stored: its tokens name the arguments.
    pytest.param(
        "Copy %s to %s",
        "%2$s へ %1$s をコピー",
        ["c-format"],
        "Copy {PAVIX_P1} to {PAVIX_P2}",
        "{PAVIX_P2} へ {PAVIX_P1} をコピー",
        False,
        id="token-form-query",
    ),
    pytest.param(
        "%(count)d of %(total)d",
        "%(total)d 件中 %(count)d 件",
        ["python-format"],
        "%(done)d of %(all)d",
        "%(all)d 件中 %(done)d 件",
        True,
        id="python-named-renamed",
    ),
    pytest.param(
        "{0} of {1}", "{1} / {0}", [], "{1} of {0}", "{0} / {1}", True, id="brace-numbered"
    ),
    pytest.param(
        "Hello {name}",
        "Bonjour {name}",
        ["python-brace-format"],
        "Hello {user}",
        "Bonjour {user}",
        True,
        id="brace-named",
    ),
]


# Fuzzy neighbours of the query "Copy %s to %s" whose translations apply.
NEIGHBOURS = [
    ("Copy %s to %s now", "%s を %s へ今コピー"),
    ("Copy %s into %s", "%s を %s の中へコピー"),
    ("Move %s to %s", "%s を %s へ移動"),
]

# (context, msgid, msgstr) entries exact for the query "Copy %s to %s", and what the matchers
# give for them, best first: (kind, translation handed out).
EXACT_CASES = [
    # Its translation names an argument the source lacks: reform refuses it.
    pytest.param(
        [("one", "Copy %s to %s", "%3$s へ %1$s をコピー")],
        [("exact", None)],
        id="exact-that-does-not-fit",
    ),
    pytest.param(
        [
            ("one", "Copy %s to %s", "%3$s へ %1$s をコピー"),
            ("two", "copy  %s TO %s", "%2$s へ %1$s をコピー"),
        ],
        [("exact", "%2$s へ %1$s をコピー"), ("exact", None)],
        id="applicable-exact-first",
    ),
]


def write_ranked_catalogue(path, exact):
    """A catalogue of target language Japanese: the `exact` entries, then NEIGHBOURS."""
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "ja"}
    for context, msgid, msgstr in exact:
        # C format strings, as xgettext marks them: msgfmt -c judges their arguments.
        catalogue.append(
            polib.POEntry(msgctxt=context, msgid=msgid, msgstr=msgstr, flags=["c-format"])
        )
    for msgid, msgstr in NEIGHBOURS:
        catalogue.append(polib.POEntry(msgid=msgid, msgstr=msgstr))
    catalogue.save(str(path))
    return path


def expect_ranked(results, expected):
    """`results` of the query "Copy %s to %s" with limit 3: the `expected` exact matches in
    their order, then fuzzy matches that apply, best first."""
    assert [(r.kind, r.translation) for r in results[: len(expected)]] == expected
    assert [r.can_apply for r in results[: len(expected)]] == [
        translation is not None for _, translation in expected
    ]
    rest = results[len(expected) :]
    assert len(results) == 3
    assert all(r.kind == "fuzzy" and r.can_apply for r in rest)
    assert [r.score for r in rest] == sorted((r.score for r in rest), reverse=True)


def write_catalogue(path, msgid, msgstr, flags):
    """A one-entry catalogue of target language Japanese."""
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "ja"}
    catalogue.append(polib.POEntry(msgid=msgid, msgstr=msgstr, flags=flags))
    catalogue.save(str(path))
    return path


def expect_case(results, msgid, msgstr, query, translation, reformed):
    """Each result hands out `translation` with reform's `changed` flag, and can apply exactly
    when it hands one out; the expected translation of a query written with its own
    placeholders keeps the query's arguments, as the independent judge reads them."""
    for result in results:
        assert (result.translation, result.placeholders_reformed, result.can_apply) == (
            translation,
            reformed,
            translation is not None,
        )
    if translation is not None and "{PAVIX_P" not in query:
        assert keeps_arguments(msgid, msgstr, query, translation)
