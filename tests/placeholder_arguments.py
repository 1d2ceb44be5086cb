"""Which argument each placeholder of a translation takes, for judging the translations the
matchers hand out; read by the round-trip tests' oracle (placeholder_roundtrips/arguments.py),
which knows nothing of pavix's engine.

A placeholder stands for an argument named by its kind and key: printf "%2$s" for the second
argument, a keyless "%s" for the next one in order, Python's "%(name)s" and the braces'
"{name}" by name, "{1}" by number and a bare "{}" for the next one. The arguments of a
source, in order of first use, are its slots; a translation fits a query when each of its
placeholders takes the query's argument in the slot the stored translation took in the
stored source.

A source is read as one kind of format string, as a catalogue's format flag reads it: one that
holds a printf or named directive is a printf string, whose braces are text ("{}" of find's
-exec); any other is read for braces. Its translation is read the same way.
"""

from __future__ import annotations

from placeholder_roundtrips.arguments import PRINTF, brace_arguments
from placeholder_roundtrips.arguments import arguments as _readings


def readings(text: str) -> tuple[list[str], list[str], list[str]]:
    """The oracle's readings (printf, named, brace) of `text`, its escaped "%%" left out
    first: in "%%(name)" the parenthesis is text."""
    return _readings(text.replace("%%", ""))


def takes_star_arguments(text: str) -> bool:
    """Whether a printf "*" width or precision of `text` takes an argument of its own."""
    return any(
        (match.group("width") or "").startswith("*")
        or (match.group("precision") or "").startswith("*")
        for match in PRINTF.finditer(text.replace("%%", ""))
    )


def _printf_string(source: str) -> bool:
    printf, named, _ = readings(source)
    return bool(printf or named)


def arguments(text: str, printf: bool | None = None) -> list[tuple[str, str]]:
    """The argument of every placeholder of `text`, read as a printf string or not (by
    default: as `text` itself reads): named ones, then printf's, then the braces', each kind
    in text order."""
    if printf is None:
        printf = _printf_string(text)
    if not printf:
        return [("brace", key) for key in brace_arguments(text)]
    printf_keys, names, _ = readings(text)
    return [("named", name) for name in names] + [("printf", key) for key in printf_keys]


def slots(source: str, printf: bool | None = None) -> list[tuple[str, str]]:
    """The distinct arguments of a source, in order of first use."""
    return list(dict.fromkeys(arguments(source, printf)))


def reorders(source: str, translation: str) -> bool:
    """Whether the translation uses the source's numbered arguments (printf's and the braces',
    which a placeholder names by position or takes in order) in another order than the
    source: named arguments cannot be swapped by their order."""
    printf = _printf_string(source)
    used = [
        argument
        for argument in dict.fromkeys(arguments(translation, printf))
        if argument[0] != "named"
    ]
    return len(used) > 1 and used != [slot for slot in slots(source, printf) if slot in used]


def slot_sequence(source: str, translation: str, printf: bool | None = None) -> list[int] | None:
    """The slot of the source that each placeholder of the translation takes, in order, both
    read as the source reads (or as `printf` says); None when one takes an argument the
    source does not have."""
    if printf is None:
        printf = _printf_string(source)
    order = slots(source, printf)
    sequence = []
    for argument in arguments(translation, printf):
        if argument not in order:
            return None
        sequence.append(order.index(argument))
    return sequence


def keeps_arguments(stored_source: str, stored_translation: str, query: str, given: str) -> bool:
    """Whether `given`, a translation handed out for `query`, takes the query's arguments in
    the slots the stored translation took the stored source's. All four are read as one kind
    of format string: printf when the stored source or the query is one."""
    printf = _printf_string(stored_source) or _printf_string(query)
    return slot_sequence(query, given, printf) == slot_sequence(
        stored_source, stored_translation, printf
    )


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


def judge(results, stored, query) -> int:
    """Asserts that every match result handed out for `query` keeps its arguments; `stored`
    maps unit ids to their (source, translation). Returns how many were judged.

    A result is not judged when its stored translation names an argument its source lacks,
    or when a printf "*" of the query or the source takes an argument the engine does not
    count (test_a_star_argument_is_counted_by_the_match_signature)."""
    judged = 0
    for result in results:
        if result.translation is None:
            assert not result.can_apply, result
            continue
        source, translation = stored[result.unit_id]
        printf = _printf_string(source) or _printf_string(query)
        if slot_sequence(source, translation, printf) is None:
            continue
        if source != query and (takes_star_arguments(source) or takes_star_arguments(query)):
            continue
        assert keeps_arguments(source, translation, query, result.translation), (query, result)
        judged += 1
    return judged
