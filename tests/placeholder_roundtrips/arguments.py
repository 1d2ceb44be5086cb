"""What argument each placeholder of a format string stands for, read the way printf, Python's
% operator, str.format, strftime and mustache templates read them: the oracle of the round-trip
tests, independent of the placeholder engine."""

from __future__ import annotations

import re

# %[n$][flags][width][.precision][length]conversion; "*" takes an argument of its own. glibc's
# "I" flag, the "b" conversion of shell, PHP and Ruby, and gettext's <inttypes.h> macros
# ("%<PRIu64>" for C's "%" PRIu64) are read too.
INTTYPES = r"<PRI[diouxX](?:MAX|PTR|(?:LEAST|FAST)?(?:8|16|32|64))>"
PRINTF = re.compile(
    r"%(?:(?P<position>[1-9][0-9]*)\$)?[-+ #0'I]*(?P<width>\*(?:[1-9][0-9]*\$)?|[0-9]+)?"
    r"(?:\.(?P<precision>\*(?:[1-9][0-9]*\$)?|[0-9]*))?(?:hh|h|ll|l|L|q|j|z|Z|t|I64|I32|I)?"
    rf"(?P<conversion>[diouxXeEfFgGaAbcsSpnCm%]|{INTTYPES})"
)
NAMED = re.compile(r"%\((?P<name>[^)]*)\)[-+ #0]*(?:\*|[0-9]+)?(?:\.(?:\*|[0-9]*))?[a-zA-Z%]")
# A strftime directive that no printf conversion spells: a text holding one is a date format,
# whose percent placeholders name what they print rather than take arguments.
DATE_DIRECTIVE = re.compile(r"(?<!%)(?:%%)*%[BDHMPRUVWYky]")
BRACE = re.compile(r"\{\{|\}\}|\{(?P<field>[^{}:!]*)(?:![rsa])?(?::[^{}]*)?\}")


def printf_arguments(text: str) -> list[str]:
    """The argument of each printf placeholder in order: "n" for "%n$…", the running count
    for keyless ones (a "*" width or precision counts as one)."""
    found, count = [], 0
    for match in PRINTF.finditer(text):
        if match.group("conversion") == "%":
            continue
        for star in (match.group("width"), match.group("precision")):
            if star and star.startswith("*"):
                count += 1
                found.append(star[1:-1] if len(star) > 1 else f"{count}")
        if match.group("conversion") == "m":
            continue
        if match.group("position"):
            found.append(match.group("position"))
        else:
            count += 1
            found.append(f"{count}")
    return found


def named_arguments(text: str) -> list[str]:
    return [match.group("name") for match in NAMED.finditer(text)]


def brace_arguments(text: str) -> list[str]:
    """ "{n}" and "{name}" by their field, "{}" by its running count from 0."""
    found, count = [], 0
    for match in BRACE.finditer(text):
        field = match.group("field")
        if field is None:
            continue  # an escaped brace
        if field == "":
            found.append(f"{count}")
            count += 1
        else:
            found.append(re.split(r"[.\[]", field, maxsplit=1)[0])
    return found


def is_date_format(text: str) -> bool:
    return DATE_DIRECTIVE.search(text) is not None


def arguments(text: str) -> tuple[list[str], list[str], list[str]]:
    """Every reading of `text`: printf outside named placeholders, named, brace."""
    return printf_arguments(NAMED.sub("", text)), named_arguments(text), brace_arguments(text)


# What the reading of a text keeps of each placeholder: what it stands for and how it writes
# it, leaving out how it names its argument ("%2$s" or the second "%s") and its flags ("%Id").
PRINTF_AT = re.compile(
    r"%(?:(?P<position>[1-9][0-9]*)\$)?[-+ #0'I]*(?P<width>\*(?:[1-9][0-9]*\$)?|[0-9]+)?"
    r"(?:\.(?P<precision>\*(?:[1-9][0-9]*\$)?|[0-9]*))?(?P<conversion>(?:hh|h|ll|l|L|q|j|z|Z|t)?"
    rf"[diouxXeEfFgGaAbcsSpnCm]|{INTTYPES})"
)
NAMED_AT = re.compile(
    r"%\((?P<name>[^)]*)\)[-+ #0]*(?P<rest>(?:\*|[0-9]+)?(?:\.(?:\*|[0-9]*))?[a-zA-Z])"
)
DIRECTIVE_AT = re.compile(r"%[-_0^#]?(?P<directive>[EO]?[a-zA-Z+])")
MUSTACHE_AT = re.compile(r"\{\{\{?[^{}]*\}\}\}?")
BRACE_AT = re.compile(
    r"\{(?P<field>[0-9]*)(?P<rest>(?:[A-Za-z_][^{}:!]*)?(?:![rsa])?(?::[^{}]*)?)\}"
)


def _read_placeholders(text: str):
    """(what it means, as written) of each placeholder of `text`, and each literal character
    as itself twice."""
    date = is_date_format(text)
    keyless = {"printf": 0, "brace": 0}
    at = 0
    while at < len(text):
        if text.startswith("%%", at):
            yield "%%", "%%"
            at += 2
            continue
        if match := MUSTACHE_AT.match(text, at):
            meaning = ("mustache", match.group())
        elif match := NAMED_AT.match(text, at):
            meaning = ("named", match.group("name"), match.group("rest"))
        elif date and (match := DIRECTIVE_AT.match(text, at)):
            meaning = ("date", match.group("directive"))
        elif match := PRINTF_AT.match(text, at):
            for star in (match.group("width"), match.group("precision")):
                if star and star.startswith("*") and len(star) == 1:
                    keyless["printf"] += 1
            if match.group("position"):
                argument = int(match.group("position"))
            else:
                keyless["printf"] += 1
                argument = keyless["printf"]
            measure = (match.group("width") or "", match.group("precision"))
            meaning = ("printf", argument, measure, match.group("conversion"))
        elif match := BRACE_AT.match(text, at):
            field, rest = match.group("field"), match.group("rest")
            if field:
                argument = int(field)
            elif rest[:1].isalpha() or rest[:1] == "_":
                argument = None  # a named field: its name stays in `rest`
            else:
                argument = keyless["brace"]
                keyless["brace"] += 1
            meaning = ("brace", argument, rest)
        else:
            yield text[at], text[at]
            at += 1
            continue
        yield meaning, match.group()
        at = match.end()


def reading(text: str) -> list[object]:
    """The text as its placeholders mean it: literal characters, and for each placeholder what
    it stands for (an argument by number, counted for keyless ones as printf and str.format
    count them, a name, a date directive, a mustache tag as written) with the conversion,
    width and precision it writes; argument numbers as written and flags are left out, so
    "%1$s of %2$d" reads as "%s of %d" does."""
    return [meaning for meaning, _written in _read_placeholders(text)]


def placeholders_as_written(text: str) -> list[str]:
    """Each placeholder of `text` as it is written there."""
    return [
        written for meaning, written in _read_placeholders(text) if not isinstance(meaning, str)
    ]
