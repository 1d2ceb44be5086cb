"""The matching operations over a plain document, and an independent reading of the matching
rules on difflib and the public placeholder functions, for the tests to compare with."""

import difflib

import polib
from placeholder_arguments import arguments, readings
from placeholder_roundtrips.arguments import PRINTF_AT

from pavix._matching.document import _MatchingMixin
from pavix.data.structure import BaseStructure, Data
from pavix.placeholders import canonicalize


class MatchingDocument(_MatchingMixin):
    """The matching operations over a document, with the fields the facade holds for them."""

    __slots__ = (
        "document",
        "_ids",
        "_positions",
        "_source_index",
        "_normalized_sources",
        "_token_index",
        "_match_source_snapshot",
    )

    def __init__(self, document):
        self.document = document
        self._ids = None
        self._positions = None
        self._source_index = None
        self._normalized_sources = None
        self._token_index = None
        self._match_source_snapshot = None


def document_of(units):
    """A MatchingDocument over `units`: (id, source) or (id, source, target) tuples, or
    (id, Data) pairs."""
    data = {}
    for unit in units:
        if isinstance(unit[1], Data):
            data[unit[0]] = unit[1]
        else:
            data[unit[0]] = Data(source=unit[1], target=unit[2] if len(unit) > 2 else None)
    return MatchingDocument(BaseStructure(source_locale="en", target_locale="de", data=data))


# ---- an independent reading of the matching rules, on difflib and the public placeholders ----

_SENTINEL = "\ufdd0PAVIX{}\ufdef"


def reference_normalize(value):
    return " ".join(value.casefold().split())


def reference_normalize_canonical(value):
    """The unit-separator-keeping normalisation, by way of a sentinel as its rules put it."""
    folded = value.casefold()
    number = 0
    while _SENTINEL.format(number).casefold() in folded:
        number += 1
    sentinel = _SENTINEL.format(number)
    normalized = reference_normalize(value.replace("\x1f", sentinel))
    return normalized.replace(sentinel.casefold(), "\x1f")


def reference_match_text(value):
    return reference_normalize_canonical(canonicalize(value).text)


def reference_ratio(a, b):
    return difflib.SequenceMatcher(None, a, b).ratio()


def reference_translation(unit, query):
    if unit.target is None:
        return None
    from pavix.placeholders import reform

    try:
        return reform(unit.source, unit.target, query).text
    except ValueError:
        return None


# The type gettext compares a C conversion by: its length letters, and signed, unsigned and
# floating conversions each alike.
_C_CLASSES = {
    **dict.fromkeys("di", "d"),
    **dict.fromkeys("ouxX", "u"),
    **dict.fromkeys("eEfFgGaA", "f"),
}


def _printf_kinds(text):
    """Argument number to the type of the printf conversions that take it, as printf numbers
    them ("%2$s" the second, a keyless one the next, a "*" one of its own)."""
    kinds = {}
    following = 0
    for match in PRINTF_AT.finditer(text.replace("%%", "")):
        for star in (match.group("width"), match.group("precision")):
            if star and star.startswith("*"):
                following += 1
                kinds.setdefault(int(star[1:-1]) if len(star) > 1 else following, set()).add("*")
        conversion = match.group("conversion")
        if conversion.endswith("m") and not conversion.startswith("<"):
            continue  # glibc's "%m" takes none
        if match.group("position"):
            argument = int(match.group("position"))
        else:
            following += 1
            argument = following
        size, letter = conversion[:-1], conversion[-1]
        kinds.setdefault(argument, set()).add(size + _C_CLASSES.get(letter, letter))
    return kinds


def reference_applies(translation, query):
    """Whether a translation handed out can be the query's as it is, as msgfmt -c would take it
    for a C or Python brace format of the query: it is one, begins and ends with a line feed
    where the query does, and takes every argument the query takes (this test's reader of
    printf, named and brace placeholders), each printf one converted as the query converts
    it."""
    if translation is None or (query and not translation):
        return False
    if (translation[:1] == "\n") != (query[:1] == "\n") or (translation[-1:] == "\n") != (
        query[-1:] == "\n"
    ):
        return False
    if not set(arguments(query)) <= set(arguments(translation, bool(readings(query)[0]))):
        return False
    wanted, taken = _printf_kinds(query), _printf_kinds(translation)
    return all(taken.get(argument, kinds) == kinds for argument, kinds in wanted.items())


def reference_candidates(texts, query, most):
    """Units sharing tokens with `query`, by shared-token count (ties: the query's tokens in
    order of appearance, each token's units in document order), else document order."""
    ids = list(texts)
    counts = {}
    for token in dict.fromkeys(query.split()):
        for unit_id in ids:
            if texts[unit_id] != query and token in set(texts[unit_id].split()):
                counts[unit_id] = counts.get(unit_id, 0) + 1
    if not counts:
        return [unit_id for unit_id in ids if texts[unit_id] != query][:most]
    return sorted(counts, key=lambda unit_id: -counts[unit_id])[:most]


def reference_fuzzy_find(data, source, limit, threshold):
    """(unit id, kind, score, translation) of every result, scoring with difflib."""
    texts = {unit_id: reference_match_text(unit.source) for unit_id, unit in data.items()}
    query = reference_match_text(source)
    results = []
    keep = max(4 * limit, limit + 16)
    applicable = 0
    # Of the units that share the query's match text, those whose source is the query as
    # written come first (letter case, spacing and placeholder names do not change a match text).
    exact = [unit_id for unit_id, text in texts.items() if text == query]
    exact.sort(key=lambda unit_id: data[unit_id].source != source)
    for unit_id in exact:
        translation = reference_translation(data[unit_id], source)
        entry = (reference_applies(translation, source), 1.0, unit_id, "exact", translation)
        if entry[0]:
            results.append(entry)
            applicable += 1
            if applicable == limit:
                return [(e[2], e[3], e[1], e[4]) for e in results if e[0]]
        elif len(results) < keep:
            results.append(entry)
    for unit_id in reference_candidates(texts, query, max(200 * limit, 1000)):
        score = reference_ratio(query, texts[unit_id])
        if score < threshold:
            continue
        translation = reference_translation(data[unit_id], source)
        results.append(
            (reference_applies(translation, source), score, unit_id, "fuzzy", translation)
        )
    # The query's own source first, applicable or not; then what applies; then higher scores.
    results.sort(key=lambda e: (e[3] == "exact", e[0], e[1]), reverse=True)
    return [(e[2], e[3], e[1], e[4]) for e in results[:limit]]


def catalogue_units(path, count):
    """(id, source, target) of the first `count` entries of a PO catalogue, read by polib;
    untranslated and fuzzy entries keep no target."""
    units = []
    for number, entry in enumerate(polib.pofile(str(path))):
        if len(units) == count:
            break
        target = entry.msgstr if entry.msgstr and "fuzzy" not in entry.flags else None
        units.append((f"{number}:{entry.msgid[:20]}", entry.msgid, target))
    return units
