"""What argument each placeholder of a format string stands for, read the way printf, Python's
% operator and str.format read them: the oracle of the round-trip tests, independent of the
placeholder engine."""

from __future__ import annotations

import re

# %[n$][flags][width][.precision][length]conversion; "*" takes an argument of its own. glibc's
# "I" flag and the "b" conversion of shell, PHP and Ruby are read too.
PRINTF = re.compile(
    r"%(?:(?P<position>[1-9][0-9]*)\$)?[-+ #0'I]*(?P<width>\*(?:[1-9][0-9]*\$)?|[0-9]+)?"
    r"(?:\.(?P<precision>\*(?:[1-9][0-9]*\$)?|[0-9]*))?(?:hh|h|ll|l|L|q|j|z|Z|t|I64|I32|I)?"
    r"(?P<conversion>[diouxXeEfFgGaAbcsSpnCm%])"
)
NAMED = re.compile(r"%\((?P<name>[^)]*)\)[-+ #0]*(?:\*|[0-9]+)?(?:\.(?:\*|[0-9]*))?[a-zA-Z%]")
# A strftime directive that no printf conversion spells: a text holding one is a date format,
# whose percent placeholders name what they print rather than take arguments.
DATE_DIRECTIVE = re.compile(r"(?<!%)(?:%%)*%[BDHMPRUVWYZjkmy]")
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
