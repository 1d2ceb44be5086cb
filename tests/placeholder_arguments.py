"""An independent reader of the arguments a format string uses, for judging translations the
matchers hand out: which argument each placeholder stands for, read with plain regular
expressions as the formatting functions read them, with nothing of pavix's engine.

A placeholder stands for an argument named by its family and key: printf "%2$s" for the
second argument, a keyless "%s" for the next one in order (as printf consumes them),
Python's "%(name)s" and the braces' "{name}" / "{{ name }}" by name, "{1}" by number and a
bare "{}" for the next one. The arguments of a source, in order of first use, are its slots;
a translation fits a query when each of its placeholders takes the query's argument in the
slot the stored translation took in the stored source.

A source is read as one kind of format string, as a catalogue's format flag reads it: one that
holds a printf directive is a printf string, whose braces are text ("{}" of find's -exec);
any other is read for braces. Its translation is read the same way.
"""

from __future__ import annotations

import re

_PRINTF = re.compile(
    r"%(?:(?P<position>[1-9][0-9]*)\$|\((?P<name>[A-Za-z_][A-Za-z0-9_.]*)\))?"
    r"[-+ #0']*(?:[0-9]+|\*)?(?:\.(?:[0-9]+|\*))?"
    r"(?:hh|h|ll|l|L|q|j|z|t|I64|I32|I)?(?P<conversion>[diouxXeEfFgGaAcsp%])"
)
_MUSTACHE = re.compile(r"\{\{\s*(?P<name>[A-Za-z_][A-Za-z0-9_.]*)\s*\}\}")
_BRACE = re.compile(r"\{(?P<key>[0-9]+|[A-Za-z_][A-Za-z0-9_]*)?(?:![rsa])?(?::[^{}]*)?\}")


def _printf_string(source: str) -> bool:
    return any(match.group("conversion") != "%" for match in _PRINTF.finditer(source))


def arguments(text: str, printf: bool | None = None) -> list[tuple[str, object]]:
    """The argument of every placeholder of `text`, in text order, read as a printf string
    or not (by default: as `text` itself reads, see the module's docstring)."""
    if printf is None:
        printf = _printf_string(text)
    if not printf:
        return _brace_arguments(text)
    found: list[tuple[int, tuple[str, object]]] = []
    keyless_printf = 0
    for match in _PRINTF.finditer(text):
        if match.group("conversion") == "%":
            continue
        if match.group("name") is not None:
            found.append((match.start(), ("named", match.group("name"))))
        elif match.group("position") is not None:
            found.append((match.start(), ("printf", int(match.group("position")))))
        else:
            keyless_printf += 1
            found.append((match.start(), ("printf", keyless_printf)))
    return [argument for _, argument in found]


def _brace_arguments(text: str) -> list[tuple[str, object]]:
    found: list[tuple[int, tuple[str, object]]] = []
    taken: list[tuple[int, int]] = []
    for match in _MUSTACHE.finditer(text):
        taken.append(match.span())
        found.append((match.start(), ("named", match.group("name"))))
    keyless_brace = 0
    for match in _BRACE.finditer(text):
        if any(start <= match.start() < end for start, end in taken):
            continue
        key = match.group("key")
        if key is None:
            found.append((match.start(), ("brace", keyless_brace)))
            keyless_brace += 1
        elif key.isdigit():
            found.append((match.start(), ("brace", int(key))))
        else:
            found.append((match.start(), ("named", key)))
    return [argument for _, argument in sorted(found, key=lambda item: item[0])]


def slots(source: str) -> list[tuple[str, object]]:
    """The distinct arguments of a source, in order of first use."""
    return list(dict.fromkeys(arguments(source)))


def _translation_arguments(source: str, translation: str) -> list[tuple[str, object]]:
    return arguments(translation, _printf_string(source))


def reorders(source: str, translation: str) -> bool:
    """Whether the translation uses the source's numbered arguments (printf's and the braces',
    which a placeholder names by position or takes in order) in another order than the
    source: named arguments cannot be swapped by their order."""
    used = [
        argument
        for argument in dict.fromkeys(_translation_arguments(source, translation))
        if argument[0] != "named"
    ]
    return len(used) > 1 and used != [slot for slot in slots(source) if slot in used]


def slot_sequence(source: str, translation: str) -> list[int] | None:
    """The slot of the source that each placeholder of the translation takes, in order; None
    when one takes an argument the source does not have."""
    order = slots(source)
    sequence = []
    for argument in _translation_arguments(source, translation):
        if argument not in order:
            return None
        sequence.append(order.index(argument))
    return sequence


def keeps_arguments(stored_source: str, stored_translation: str, query: str, given: str) -> bool:
    """Whether `given`, a translation handed out for `query`, takes the query's arguments in
    the slots the stored translation took the stored source's."""
    return slot_sequence(query, given) == slot_sequence(stored_source, stored_translation)


def stored_entries(path, document) -> dict[str, tuple[str, str]]:
    """Unit id to (source, translation) of every translated unit of the catalogue at `path`,
    read by polib; `document` is the catalogue as pavix read it, whose units come in entry
    order, one per plural form (the first form's source is the msgid, the others' the
    msgid_plural)."""
    import polib

    texts = []
    for entry in polib.pofile(str(path)):
        if not entry.obsolete:
            texts.extend(_forms(entry))
    assert len(texts) == len(document.data), path
    return {
        unit_id: (source, translation)
        for unit_id, (source, translation) in zip(document.data, texts, strict=True)
        if translation
    }


def _forms(entry):
    """(source, translation) of each form of a polib entry."""
    if not entry.msgid_plural:
        return [(entry.msgid, entry.msgstr)]
    return [
        (entry.msgid if form == 0 else entry.msgid_plural, translation)
        for form, translation in sorted(entry.msgstr_plural.items())
    ]


def reordering_catalogues(paths) -> list:
    """The catalogues among `paths` (polib reads them) with a translation that reorders its
    source's arguments."""
    import polib

    found = []
    for path in paths:
        try:
            entries = polib.pofile(str(path))
        except (OSError, ValueError):
            continue
        if any(
            not entry.obsolete and reorders(source, translation)
            for entry in entries
            for source, translation in _forms(entry)
        ):
            found.append(path)
    return found
