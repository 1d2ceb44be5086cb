"""Every catalogue of the corpus, read into a document and loaded into the memory: each
message asked by its own text (its msgid, and its msgid_plural for the plural forms) gets its
own message first from `Pavix.fuzzy_find` and from the memory's `match`, before the messages
that only share its match text ("value %d" and "value %u"), unless its own translation cannot
be applied and theirs can; and every result handed out as applicable carries a translation
`msgfmt -c` accepts for the query, judged in a catalogue polib makes of them: the query's own
message under the format flags its catalogue gives it, any other under those of the query's
message (C's where a catalogue compiled back from its machine object keeps none and this
test's reader finds a printf directive in the query: a message its catalogue gives no format
is its own translation whatever it holds, as msgfmt compiles it). polib reads what each
message says."""

from __future__ import annotations

from collections import defaultdict

import polib
import pytest
from corpus_lookup import PO_SHARDS
from gettext_judge import refused_translations
from placeholder_roundtrips.arguments import PRINTF

import pavix
from pavix import Pavix
from pavix.data.structure import BaseStructure

# The document hands out its three best, fuzzy ones among them, and the memory its best exact
# one: all the ranking is asked (a memory reads on for the query's own source behind siblings
# that fill its limit), with the memory's server spared its fuzzy tier.
DOCUMENT_LIMIT = 3
MEMORY_LIMIT = 1
THRESHOLD = 0.5


def _messages(path, document):
    """Unit id to (source, translation, format flags, its own format flags) of every
    translated unit of the catalogue, as polib reads its message: the entry the unit's entry
    number names (obsolete ones not counted), its msgid for form 0 and its msgid_plural for the
    others. The format flags of a catalogue compiled back from its machine object, which keeps
    none, are C's where this test's reader finds a printf directive; its own are those the
    catalogue gives it."""
    entries = [entry for entry in polib.pofile(str(path)) if not entry.obsolete]
    compiled_back = not any(flag.endswith("-format") for entry in entries for flag in entry.flags)
    found = {}
    for unit_id, unit in document.data.items():
        entry = entries[int(unit.extensions["po_entry_index"])]
        form = int(unit.extensions.get("gettext_index", "0"))
        source = entry.msgid_plural if form else entry.msgid
        translation = entry.msgstr_plural.get(form, "") if entry.msgid_plural else entry.msgstr
        if not translation:
            continue
        own_flags = tuple(flag for flag in entry.flags if flag.endswith("-format"))
        flags = own_flags
        if compiled_back:
            directives = [m for m in PRINTF.finditer(source) if m.group("conversion") != "%"]
            flags = ("c-format",) if directives else ()
        found[unit_id] = (source, translation, flags, own_flags)
    return found


def _rank(result):
    return result.source_equal, result.can_apply, result.score


def _own_first(found, own) -> bool:
    """Whether the results begin with the query's own message, one of `own`: another of its
    standing may not come first, only one that ranks before it, an applicable exact one where
    its own cannot be applied."""
    if not found:
        return False
    mine = [result for result in found if result.unit_id in own]
    if not mine:
        return all(result.kind == "exact" and result.can_apply for result in found)
    return found[0].unit_id in own or _rank(found[0]) > _rank(mine[0])


@pytest.mark.parametrize("group, shard, shards", PO_SHARDS)
def test_each_message_gets_its_own_first_and_what_applies_fits_it(
    corpus, memory, tmp_path, group, shard, shards
):
    memory.setup_sync()
    files = sorted(path for path in (corpus / group).glob("*.po") if path.is_file())[shard::shards]
    read = []
    for index, path in enumerate(files):
        try:
            polib.pofile(str(path))
            document = pavix.parse.po(str(path), source_locale="en", progress=False)
        except (OSError, ValueError):
            continue  # a catalogue polib or the reader refuses (another charset, broken syntax)
        stored = _messages(path, document)
        # A locale pair of its own: a unit key names one message of one catalogue.
        pair = BaseStructure("en", f"und-x-c{index}", document.data)
        memory.load_sync(pair, progress=False)
        read.append((path, document, pair.target_locale, stored))
    # Every shard holds catalogues polib and the reader read: one that read none fails.
    assert files and read

    asked = 0
    misplaced = []
    judged = []
    for path, document, target_locale, stored in read:
        own_units = defaultdict(set)
        flags = {}
        for unit_id, (source, _, source_flags, _) in stored.items():
            own_units[source].add(unit_id)
            flags[source] = source_flags
        queries = list(own_units)
        catalogue = Pavix(document)
        remembered = memory.match_batch_sync(
            [
                {"source": query, "source_locale": "en", "target_locale": target_locale}
                for query in queries
            ],
            limit=MEMORY_LIMIT,
            threshold=1.0,
            progress=False,
        )
        for query, from_memory in zip(queries, remembered, strict=True):
            own = own_units[query]
            for matcher, found in (
                ("fuzzy_find", catalogue.fuzzy_find(query, DOCUMENT_LIMIT, THRESHOLD)),
                ("memory", from_memory),
            ):
                if not _own_first(found, own):
                    misplaced.append((path.name, matcher, query, [r.unit_id for r in found]))
                judged += [
                    (
                        query,
                        result.translation,
                        stored[result.unit_id][3] if result.unit_id in own else flags[query],
                    )
                    for result in found
                    if result.can_apply
                ]
            asked += 1
    assert not misplaced, misplaced[:10]
    assert not refused_translations(judged, tmp_path)[:10]
    # A shard that asked nothing, or was handed nothing applicable to judge, judged nothing.
    assert asked and judged
