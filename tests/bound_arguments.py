"""Renders a translation as its program would, with a distinct value for every argument, to
judge which argument each placeholder takes without pavix's engine:

- a printf string as gettext and C read it: "%n$…" takes argument n, a keyless "%…" the next
  one, a "*" width or precision an argument of its own (its "n$" one by number), Python's
  "%(name)…" the argument of that name; rendered through Python's % operator, each
  placeholder as its argument's value;
- a brace string through str.format, with values that render their own name whatever the
  field's format, attribute or index;
- a date format through time.strftime, at one fixed moment.

A translation is read the way its source reads (as the catalogue's format flag would say),
so that "{}" in a printf string stays text.
"""

from __future__ import annotations

import re
import string
import time

from placeholder_arguments import _printf_string, judge, reorders, slot_sequence
from placeholder_roundtrips.arguments import DIRECTIVE_AT, brace_arguments, is_date_format

PRINTF = re.compile(
    r"%(?:(?P<position>[1-9][0-9]*)\$|\((?P<name>[^)]*)\))?[-+ #0'I]*"
    r"(?P<width>\*(?:[1-9][0-9]*\$)?|[0-9]+)?(?:\.(?P<precision>\*(?:[1-9][0-9]*\$)?|[0-9]*))?"
    r"(?:hh|h|ll|l|L|q|j|z|Z|t)?(?P<conversion>[diouxXeEfFgGaAbcsSpnCm%])"
)
# 2023-11-05 14:07:09, a Sunday: every part of it differs from the others.
MOMENT = time.struct_time((2023, 11, 5, 14, 7, 9, 6, 309, 0))


def kind_of(source: str) -> str:
    """How a source and its translations are read: "date", "printf" or "brace"."""
    if is_date_format(source):
        return "date"
    return "printf" if _printf_string(source) else "brace"


def _printf_mapping_format(text: str) -> str:
    """`text` with each printf placeholder replaced by "%(key)s" for every argument it takes,
    in the order it takes them, and every other "%" doubled."""
    out = []
    count = 0
    at = 0
    for match in PRINTF.finditer(text):
        out.append(text[at : match.start()].replace("%", "%%"))
        at = match.end()
        if match.group("conversion") == "%":
            out.append("%%" if match.group() == "%%" else match.group().replace("%", "%%"))
            continue
        for star in (match.group("width"), match.group("precision")):
            if star and star.startswith("*"):
                if len(star) > 1:
                    out.append(f"%({star[1:-1]})s")
                else:
                    count += 1
                    out.append(f"%({count})s")
        if match.group("conversion") == "m":
            out.append("%%m")  # glibc's error text: no argument
        elif match.group("name") is not None:
            out.append(f"%(={match.group('name')})s")
        elif match.group("position"):
            out.append(f"%({match.group('position')})s")
        else:
            count += 1
            out.append(f"%({count})s")
    out.append(text[at:].replace("%", "%%"))
    return "".join(out)


class _Values(dict):
    """Every argument's value is its own key, marked."""

    def __missing__(self, key):
        return f"⟦{key}⟧"


class _Field:
    """A str.format argument that renders its own name, whatever is asked of it."""

    def __init__(self, name: str) -> None:
        self.name = name

    def __format__(self, spec: str) -> str:
        return f"⟦{self.name}⟧"

    __str__ = __repr__ = lambda self: f"⟦{self.name}⟧"

    def __getattr__(self, attribute: str) -> _Field:
        return _Field(f"{self.name}.{attribute}")

    def __getitem__(self, index) -> _Field:
        return _Field(f"{self.name}[{index}]")


class _Fields(dict):
    def __missing__(self, key):
        return _Field(str(key))


class _Positions:
    def __getitem__(self, index: int) -> _Field:
        return _Field(str(index))


def render(text: str, kind: str) -> tuple[str, str]:
    """("ok", the rendered text) or ("error", the error's class): `text` as a program of
    `kind` renders it with one distinct value per argument."""
    try:
        if kind == "date":
            return "ok", time.strftime(text, MOMENT)
        if kind == "printf":
            return "ok", _printf_mapping_format(text) % _Values()
        return "ok", string.Formatter().vformat(text, _Positions(), _Fields())
    except (ValueError, TypeError, KeyError, IndexError, AttributeError) as error:
        return "error", type(error).__name__


def reorders_directives(source: str, translation: str) -> bool:
    """Whether a date format's translation prints its directives in another order."""
    return is_date_format(source) and [m.group() for m in DIRECTIVE_AT.finditer(source)] != [
        m.group() for m in DIRECTIVE_AT.finditer(translation)
    ]


def in_other_words(source: str) -> str:
    """A query that differs from `source` in words only: its placeholders and the line feeds
    it begins with stay as they are."""
    body = source.lstrip("\n")
    return source[: len(source) - len(body)] + "Zq " + body


def reused_entries(stored: dict[str, tuple[str, str]]) -> dict[str, tuple[str, str]]:
    """The entries of `stored` (unit id to source and translation) whose translation takes its
    source's arguments in another order, or prints a date format's directives in another."""
    return {
        unit_id: (source, translation)
        for unit_id, (source, translation) in stored.items()
        if reorders(source, translation) or reorders_directives(source, translation)
    }


def expect_reused(stored, unit_id, best, worded) -> None:
    """What a matcher gives for the entry `unit_id` of `stored`, asked for by its source as the
    program writes it: `best`, up to ten results, best first; `worded`, up to ten results of
    the query `in_other_words` of the source.

    Nothing hands out a translation that takes other arguments than its stored one (judge).
    Where the stored translation takes only its source's arguments (a date format's, whatever
    directives it prints), the query's own source ranks first and comes back exactly as stored
    and applicable, and the query in other words gets it with every argument bound where the
    stored one binds it (both rendered)."""
    source, translation = stored[unit_id]
    kind = kind_of(source)
    if kind == "date":
        # Its directives take no argument; a brace field is a name all the same.
        if not set(brace_arguments(translation)) <= set(brace_arguments(source)):
            return
    else:
        judge(best, stored, source)
        judge(worded, stored, in_other_words(source))
        if slot_sequence(source, translation) is None:
            return  # the stored translation takes an argument its source does not pass
    assert best and best[0].source_equal, (source, best)
    [own] = [result for result in best if result.unit_id == unit_id]
    assert (own.translation, own.can_apply) == (translation, True), (source, own)
    top = best[0]
    assert (top.translation, top.can_apply) == (stored[top.unit_id][1], True), (source, top)
    alike = [result for result in worded if stored.get(result.unit_id, ("",))[0] == source]
    assert alike, source
    for result in alike:
        assert result.can_apply, (source, result)
        assert render(result.translation, kind) == render(stored[result.unit_id][1], kind), (
            source,
            result,
        )
