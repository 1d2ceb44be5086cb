"""Messages that differ only in a conversion's length or sign ("%d" and "%ld", "%lld" and
"%zu", "%d" and "%u") or in an argument's name share one match text: each asked by its own
msgid, and by its source as read, gets its own message first, from `Pavix.fuzzy_find` and
from the memory. A sibling's translation is handed out as applicable only where it takes the
query's arguments as the query's format reads them: its conversion rewritten for the query's
where it followed its own source's. A Lisp translation that moves its arguments with gotos
and a source with "$" before a placeholder are carried over like any other. Judged by msgfmt
-c on a catalogue polib makes of every translation handed out as applicable, each as its
query's, and by this test's reader of printf conversions."""

from __future__ import annotations

import polib
import pytest
from gettext_judge import refused_translations
from placeholder_roundtrips.arguments import PRINTF_AT

import pavix
from pavix import Pavix

# (format flag, [(msgid, msgstr), ...]): the messages of one catalogue. Those of the first four
# share one match text.
CATALOGUES = {
    "a length": (
        "c-format",
        [
            (
                'could not read block %d in file "%s": %m',
                'не удалось прочитать блок %d в файле "%s": %m',
            ),
            (
                'could not read block %ld in file "%s": %m',
                'не удалось прочитать блок %ld в файле "%s": %m',
            ),
        ],
    ),
    "a length and a sign": (
        "c-format",
        [("%lld of %zu rows", "%lld из %zu строк"), ("%zu of %zu rows", "%zu из %zu строк")],
    ),
    "a sign": ("c-format", [("value %d", "значение %d"), ("value %u", "значение %-5u")]),
    "a name": (
        "python-format",
        [
            (
                "%(model_name)s with this %(field_label)s already exists.",
                "Un objet %(model_name)s avec ce champ %(field_label)s existe déjà.",
            ),
            (
                "%(model_name)s with this %(field_labels)s already exists.",
                "Un objet %(model_name)s avec ces champs %(field_labels)s existe déjà.",
            ),
        ],
    ),
    "a Lisp goto": ("lisp-format", [("~A has ~D entries", "~1@*~D Einträge hat ~0@*~A")]),
    "a dollar": (
        "c-format",
        [("'$%s' too big", "„%s“ е прекалено голям"), ("Price: $%d", "Preis: %d $")],
    ),
}


SIBLINGS = ["a length", "a length and a sign", "a sign", "a name"]


def _conversions(text):
    """The conversions of the printf directives of `text`, length letters included, in order,
    as printf reads them."""
    return [match.group("conversion") for match in PRINTF_AT.finditer(text)]


@pytest.mark.parametrize("case", CATALOGUES)
def test_each_message_gets_its_own_first_and_siblings_take_the_querys_arguments(
    memory, tmp_path, case
):
    flag, messages = CATALOGUES[case]
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "ru"}
    for msgid, msgstr in messages:
        catalogue.append(polib.POEntry(msgid=msgid, msgstr=msgstr, flags=[flag]))
    catalogue.save(str(tmp_path / "in.po"))
    document = pavix.parse.po(str(tmp_path / "in.po"), source_locale="en", progress=False)
    memory.setup_sync()
    memory.load_sync(document, progress=False)
    facade = Pavix(document)

    judged = []
    for msgid, _ in messages:
        # Asked as the program writes it, and as the reader read it: in tokens, which siblings
        # share, so any of them is its own there.
        for query in (msgid, document.data[msgid].source):
            own = {
                unit_id: unit.target if query != msgid else dict(messages)[unit_id]
                for unit_id, unit in document.data.items()
                if unit_id == msgid or (query != msgid and unit.source == query)
            }
            from_memory = memory.match_sync(
                source=query, source_locale="en", target_locale="ru", limit=len(messages)
            )
            for found in (facade.fuzzy_find(query, limit=len(messages)), from_memory):
                first = found[0]
                assert first.unit_id in own, (query, [result.unit_id for result in found])
                assert (first.kind, first.can_apply) == ("exact", True)
                assert first.translation == own[first.unit_id]
                applicable = [result for result in found if result.can_apply]
                if case in SIBLINGS:
                    # Each sibling's translation is handed out too: rewritten, never dropped.
                    assert [result.kind for result in applicable] == ["exact"] * len(messages)
                if query != msgid:
                    continue
                judged += [(query, result.translation, (flag,)) for result in applicable]
                for result in applicable:
                    if flag == "c-format":
                        assert _conversions(result.translation) == _conversions(query), result
    assert not refused_translations(judged, tmp_path)


# Integer conversions C spells otherwise than "%d", each of a message that shares "value %d"'s
# match text; their keys order them before it among equal candidates.
OTHER_CONVERSIONS = "i o u x ld li lo lu lx hd hi ho hu hx lld llu zd zu jd ju td tu".split()


def test_the_querys_own_message_behind_a_page_of_siblings_comes_first(memory, tmp_path):
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "ru"}
    for conversion in ["d", *OTHER_CONVERSIONS]:
        catalogue.append(
            polib.POEntry(
                msgid=f"value %{conversion}", msgstr=f"значение %{conversion}", flags=["c-format"]
            )
        )
    catalogue.save(str(tmp_path / "in.po"))
    memory.setup_sync()
    memory.load_sync(
        pavix.parse.po(str(tmp_path / "in.po"), source_locale="en", progress=False),
        progress=False,
    )
    for limit in (1, 2):
        found = memory.match_sync(
            source="value %d", source_locale="en", target_locale="ru", limit=limit
        )
        assert [(r.unit_id, r.translation) for r in found][:1] == [("value %d", "значение %d")]
        # The siblings that fill the rest hand out their translations for "%d".
        assert all(_conversions(r.translation) == ["d"] for r in found)
