"""A unit asked for by its source as its file writes it is found first, exact, with its
translation: the query is projected with the syntaxes the catalogue's flags made its
reader use (python-format's "%(name)s", lisp's "~D", sh's "$x", boost's "%1%"), which the
default detection alone leaves as text, and a unit whose text only differs in case or
placeholder names from the query does not come before it. Checked on small catalogues
written with polib and on every flagged catalogue of the corpus, polib's reading being the
judge of what each message says."""

import re
from collections import Counter, defaultdict

import polib
import pytest
from corpus_lookup import PO_SHARDS
from placeholder_arguments import slot_sequence

from pavix import Pavix

# (flag, msgid, msgstr): each beside decoys that share its words, one of them unflagged
CATALOGUE_CASES = {
    "python-format": ("python-format", "Deleted %(count)s files.", "%(count)s Dateien gelöscht."),
    "lisp-format": ("lisp-format", "Deleted ~D files.", "~D Dateien gelöscht."),
    "sh-format": ("sh-format", "Deleted $count files.", "$count Dateien gelöscht."),
    "boost-format": ("boost-format", "Deleted %1% files.", "%1% Dateien gelöscht."),
}
DECOYS = [
    ("Deleted %s files.", "%s Dateien entfernt.", ["c-format"]),
    ("Deleted files.", "Dateien entfernt.", []),
    ("Deleted {count} files.", "{count} Dateien entfernt.", ["python-brace-format"]),
]


def _write(path, entries):
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    for msgid, msgstr, flags in entries:
        catalogue.append(polib.POEntry(msgid=msgid, msgstr=msgstr, flags=flags))
    catalogue.save(str(path))
    return str(path)


@pytest.mark.parametrize("case", CATALOGUE_CASES)
@pytest.mark.parametrize("decoys_first", [True, False], ids=["decoys first", "decoys after"])
def test_a_flagged_units_own_text_finds_it_first(tmp_path, case, decoys_first):
    flag, msgid, msgstr = CATALOGUE_CASES[case]
    own = (msgid, msgstr, [flag])
    entries = [*DECOYS, own] if decoys_first else [own, *DECOYS]
    catalogue = Pavix.parse(_write(tmp_path / "flagged.po", entries))
    first = catalogue.fuzzy_find(msgid, limit=3)[0]
    assert (first.kind, first.translation, first.can_apply) == ("exact", msgstr, True)
    assert first.unit_id == msgid


# Units that one match text holds (case, placeholder names), each asked for by its own text.
SHARED_MATCH_TEXT = [
    ("May", "Mai", []),
    ("may", "kann", []),
    ("Add another %(verbose_name)s", "Noch ein %(verbose_name)s", ["python-format"]),
    ("Add another %(model)s", "Noch ein(e) %(model)s", ["python-format"]),
]


@pytest.mark.parametrize("order", [1, -1], ids=["in order", "reversed"])
def test_units_sharing_a_match_text_each_find_their_own_first(tmp_path, order):
    catalogue = Pavix.parse(_write(tmp_path / "shared.po", SHARED_MATCH_TEXT[::order]))
    for msgid, msgstr, _ in SHARED_MATCH_TEXT:
        found = catalogue.fuzzy_find(msgid, limit=2)
        assert [(result.kind, result.translation) for result in found][:1] == [("exact", msgstr)]
        # The other unit of the same match text is exact too, after it.
        assert found[1].kind == "exact"


def test_a_unit_whose_codes_do_not_resolve_gives_way_without_failing_the_search(tmp_path):
    entries = [("copy %s", "kopie %s", ["c-format"]), ("Copy %s", "Kopie %s", ["c-format"])]
    catalogue = Pavix.parse(_write(tmp_path / "broken.po", entries))
    [code] = catalogue.document.data["copy %s"].tags.source_tag_map.values()
    code.attributes["pavix.placeholder.sequence"] = "x"
    found = catalogue.fuzzy_find("Copy %s", limit=2)
    assert [(result.unit_id, result.kind) for result in found] == [
        ("Copy %s", "exact"),
        ("copy %s", "exact"),
    ]


FLAGGED = re.compile(rb"^#,.*-format", re.MULTILINE)


def _fits(source, translation):
    """Whether the translation takes only arguments its source has, by the independent
    reading; a translator's slip ("{वा}" for "{}") is handed out by no match."""
    return slot_sequence(source, translation) is not None


def _flagged_messages(path):
    """Each text a message flagged with a format has as a source (its msgid, and its
    msgid_plural for the plural forms past the first) with its translations, as polib reads
    the catalogue: None for an empty one."""
    found = defaultdict(list)
    for entry in polib.pofile(str(path)):
        if entry.obsolete or not entry.msgid:
            continue
        if not any(flag.endswith("-format") for flag in entry.flags):
            continue
        if entry.msgid_plural:
            for form, text in sorted(entry.msgstr_plural.items()):
                found[entry.msgid if form == 0 else entry.msgid_plural].append(text or None)
        else:
            found[entry.msgid].append(entry.msgstr or None)
    return found


# Other units of the same match text (case variants) a query may meet before its own units
# that hand nothing out.
LEEWAY = 8


@pytest.mark.parametrize("group, shard, shards", PO_SHARDS)
def test_every_flagged_corpus_unit_is_found_by_its_own_text(corpus, group, shard, shards):
    files = sorted(path for path in (corpus / group).glob("*.po") if path.is_file())[shard::shards]
    flagged = [path for path in files if FLAGGED.search(path.read_bytes())]
    checked = 0
    for path in flagged:
        try:
            catalogue = Pavix.parse(str(path))
        except ValueError:
            continue  # a catalogue the reader refuses (another charset, broken syntax)
        for query, translations in _flagged_messages(path).items():
            given = [text for text in translations if text is not None]
            fitting = [text for text in given if _fits(query, text)]
            found = catalogue.fuzzy_find(query, limit=len(translations) + LEEWAY)
            exact = [result for result in found if result.kind == "exact"]
            # Its own units first, exact, those that fit carrying their translations; one
            # with nothing to hand out among the exact matches after them.
            leading = found[: len(fitting)]
            assert [result.kind for result in leading] == ["exact"] * len(fitting), (path, query)
            assert all(result.translation in given for result in leading), (path, query)
            carried = Counter(result.translation for result in exact)
            assert carried & Counter(fitting) == Counter(fitting), (path, query)
            assert len(exact) >= len(translations), (path, query)
            checked += 1
    if flagged:
        assert checked
