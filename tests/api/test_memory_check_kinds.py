"""The memory's own check kinds, through its public calls and without a server: a text the
server can store (with a bound of UTF-8 bytes for the labels a load indexes, or None as
well), one locale or an iterable of them, and placeholder syntax names. What a refusal says
of a text's size is judged against Python's own UTF-8 encoder."""

import inspect

import pytest

from pavix.data.structure import BaseStructure
from pavix.db.connection import connect_sync
from pavix.db.operations import TranslationMemory
from pavix.db.search.matching_search import MatchSearch

NUL = "holds U+0000; PostgreSQL cannot store it"
# 682 ideographs of three bytes each, and two letters: the most a project or domain holds.
LABEL = "字" * 682 + "ab"
MOST = 2048


def _memory():
    return TranslationMemory(None, False)


def _document():
    return BaseStructure(source_locale="en", target_locale="de", data={})


def _recorded(monkeypatch, entry):
    """The arguments the operation's entry ``entry`` is handed, by its parameters' names."""
    # A match's search is the one the handle holds.
    owner = MatchSearch if entry == "_match" else TranslationMemory
    real = inspect.signature(getattr(owner, entry))

    async def recorded(self, *arguments, **named):
        return dict(list(real.bind(self, *arguments, **named).arguments.items())[1:])

    monkeypatch.setattr(owner, entry, recorded)


ACCEPTED = [
    # A text the server can store, of any plane.
    (lambda m: m.unit_sync("ké😀"), "_unit", "unit_key", "ké😀"),
    # A label at its bound exactly.
    (lambda m: m.load_sync(_document(), project=LABEL), "_load", "project", LABEL),
    # One locale, or any iterable of them, as a tuple.
    (
        lambda m: m.to_multilingual_document_sync(source_locale="en", target_locales="de"),
        "_to_multilingual_document",
        "target_locales",
        ("de",),
    ),
    (
        lambda m: m.to_multilingual_document_sync(
            source_locale="en", target_locales=(x for x in ["de", "fr"])
        ),
        "_to_multilingual_document",
        "target_locales",
        ("de", "fr"),
    ),
    # None, or any iterable of syntax names, as a list.
    (
        lambda m: m.match_sync(source="s", source_locale="en", target_locale="de"),
        "_match",
        "placeholder_syntaxes",
        None,
    ),
    (
        lambda m: m.match_sync(
            source="s", source_locale="en", target_locale="de", placeholder_syntaxes=("icu",)
        ),
        "_match",
        "placeholder_syntaxes",
        ["icu"],
    ),
]


@pytest.mark.parametrize(("call", "entry", "argument", "handed_on"), ACCEPTED)
def test_an_accepted_value_is_handed_on(monkeypatch, call, entry, argument, handed_on):
    _recorded(monkeypatch, entry)
    given = call(_memory())
    assert given[argument] == handed_on
    assert type(given[argument]) is type(handed_on)


def _too_long(value):
    return f"takes {len(value.encode('utf-8'))} bytes in UTF-8; the translation memory stores"


REFUSED = [
    (lambda m: m.unit_sync("a\x00"), ValueError, f"unit_key {NUL}"),
    (
        lambda m: m.unit_sync("ab\udc80c"),
        ValueError,
        "unit_key holds a lone surrogate (U+DC80 at index 2), which UTF-8 cannot encode; "
        "PostgreSQL cannot store it",
    ),
    # U+0000 is named wherever it stands, before a surrogate ahead of it.
    (lambda m: m.unit_sync("\ud800a\x00"), ValueError, f"unit_key {NUL}"),
    # A character of four bytes past the bound.
    (
        lambda m: m.load_sync(_document(), project=LABEL[:-2] + "😀"),
        ValueError,
        f"project {_too_long(LABEL[:-2] + '😀')} at most {MOST}",
    ),
    (
        lambda m: m.load_sync(_document(), domain=LABEL + "x"),
        ValueError,
        f"domain {_too_long(LABEL + 'x')} at most {MOST}",
    ),
    (lambda m: m.load_sync(_document(), domain=b"x"), TypeError, "domain: str object expected"),
    # Or None: a password.
    (lambda m: connect_sync("dbname=x", password="p\x00"), ValueError, f"password {NUL}"),
    (lambda m: connect_sync("dbname=x", reader_uri=1), TypeError, "reader_uri: str | None"),
    # A locale list: a single text is one locale, and every item is a stored text.
    (
        lambda m: m.to_multilingual_document_sync(source_locale="en", target_locales="d\x00"),
        ValueError,
        f"target_locales {NUL}",
    ),
    (
        lambda m: m.to_multilingual_document_sync(source_locale="en", target_locales=[b"de"]),
        TypeError,
        "target_locales: iterable of str object expected; got bytes",
    ),
    # Syntax names: never a single text, every item a text; read before any text is judged.
    (
        lambda m: m.match_sync(
            source="s", source_locale="en", target_locale="de", placeholder_syntaxes="icu"
        ),
        TypeError,
        "placeholder_syntaxes must be an iterable of str, not a single str",
    ),
    (
        lambda m: m.match_sync(
            source="s\x00", source_locale="en", target_locale="de", placeholder_syntaxes=[1]
        ),
        TypeError,
        "placeholder_syntaxes has the wrong type: int",
    ),
]


@pytest.mark.parametrize(("call", "error", "message"), REFUSED)
def test_a_refused_value_is_named(call, error, message):
    with pytest.raises(error) as caught:
        call(_memory())
    assert str(caught.value).startswith(message)
