"""What a plural form says survives a catalogue's trip through XLIFF and TMX: every catalogue of
the corpus that holds plural messages, written as XLIFF and as TMX, read back into a document
of one's own (its units alone, no header) or a stream of one's own, and written by write.po,
answers ngettext for the counts 0 to 200, 1000 and 10**6 as the original does, both compiled
by msgfmt -c and read by Python's gettext (glib's Slovenian, whose form 0 is "other", among
them). And two catalogues of different languages in one document, written one catalogue per
locale, each answer as their original: a locale's catalogue takes the rule its own forms carry,
never that of a message only the other language translates."""

from __future__ import annotations

import shutil
from dataclasses import dataclass, field
from pathlib import Path

import pytest
from corpus_lookup import PO_SHARDS
from gettext_judge import compiled, differing, plural_messages

import pavix
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData


def own_document(read):
    return BaseStructure(read.source_locale, read.target_locale, dict(read.data))


def own_stream(read):
    return StreamingStructure(read.source_locale, read.target_locale, read.items)


ROADS = {
    "XLIFF, own document": ("xliff", pavix.parse.xliff, own_document),
    "XLIFF, own stream": ("xliff", pavix.stream.xliff, own_stream),
    "TMX, own document": ("tmx", pavix.parse.tmx, own_document),
    "TMX, own stream": ("tmx", pavix.stream.tmx, own_stream),
}


@dataclass
class Tally:
    catalogues: int = 0
    messages: int = 0
    failed: list[str] = field(default_factory=list)


def judge(paths: list[Path], folder: Path) -> dict[str, Tally]:
    tallies = {road: Tally() for road in ROADS}
    for number, path in enumerate(paths):
        if "msgid_plural" not in path.read_text("utf-8", errors="replace"):
            continue
        original = compiled(path, folder / f"{number}.mo")
        if isinstance(original, str) or not plural_messages(original):
            continue  # msgfmt -c refuses the original, or compiles no plural message of it
        try:
            catalogue = pavix.parse.po(str(path), progress=False)
        except ValueError:
            continue  # a reader's refusal: its tests' business
        if catalogue.target_locale is None:
            # No Language: a TMX variant needs one, so the catalogue is read with a locale
            # that names no language's rule (its forms carry their own).
            catalogue = pavix.parse.po(str(path), "en", "und", progress=False)
        messages = plural_messages(original)
        for road, (writer, read, own) in ROADS.items():
            tally = tallies[road]
            tally.catalogues += 1
            tally.messages += len(messages)
            exported = folder / f"{number}.{writer}"
            getattr(pavix.parse.write, writer)(catalogue, str(exported))
            output = folder / f"{number}.written.po"
            try:
                pavix.parse.write.po(own(read(str(exported))), str(output))
            except ValueError as error:
                tally.failed.append(f"{path.name}: {str(error)[:300]}")
                continue
            written = compiled(output, folder / f"{number}.written.mo")
            if isinstance(written, str):
                tally.failed.append(f"{path.name}: {written}")
                continue
            tally.failed += [f"{path.name}: {m!r}" for m in differing(original, written, messages)]
    return tallies


# Symfony's plural catalogues are all ones msgfmt -c refuses: there is nothing to judge there.
JUDGED_SHARDS = [shard for shard in PO_SHARDS if shard[0] != "peers/po/gh-symfony-translation"]


@pytest.mark.parametrize("group, shard, shards", JUDGED_SHARDS)
def test_every_corpus_catalogue_answers_alike_through_xliff_and_tmx(
    corpus, tmp_path, group, shard, shards
):
    paths = sorted(p for p in (corpus / group).glob("*") if p.suffix in (".po", ".pot"))
    tallies = judge(paths[shard::shards], tmp_path)
    for road, tally in tallies.items():
        assert tally.failed == [], (road, tally.catalogues, tally.failed[:3])
        # Every shard holds catalogues with plural messages: a road that judged none fails.
        assert tally.catalogues > 0 and tally.messages > 0, road


# --- two languages in one document ----------------------------------------------------------

HUMANIZE = "peers/po/django/django__contrib__humanize__locale__{}__LC_MESSAGES__django.po"
# The PO keys of a message that say what it is; the entry number and the unit-id marker are
# the catalogue's own and would tie the units of the two catalogues to each other's entries.
MESSAGE_KEYS = ("po_msgid", "po_msgctxt", "po_msgid_plural", "flags", "gettext_index")


def one_document(corpus, locales) -> BaseStructure:
    """The catalogues' units in one document: a message both hold is one unit with a target
    for each locale (each carrying its catalogue's form), a message one holds has that
    locale's target alone."""
    data: dict[str, Data] = {}
    for locale in locales:
        catalogue = pavix.parse.po(
            str(corpus / HUMANIZE.format(locale)),
            "en",
            locale,
            runtime_placeholders=False,
            inline_placeholders=False,
            progress=False,
        )
        for unit in catalogue.data.values():
            keys = unit.extensions
            form = keys.get("gettext_index", "0") if unit.plural else "0"
            message = keys.get("po_msgid", unit.source)
            if "po_msgctxt" in keys:
                message = f"{keys['po_msgctxt']}\x04{message}"
            unit_id = message if form == "0" else f"{message}[{form}]"
            target = TargetData(unit.target, unit.status, plural=unit.plural)
            if unit_id in data:
                data[unit_id].targets[locale] = target
                continue
            kept = {key: keys[key] for key in MESSAGE_KEYS if key in keys}
            data[unit_id] = Data(
                unit.source, targets={locale: target}, plural=unit.plural, extensions=kept
            )
    return BaseStructure("en", None, data, target_locales=tuple(locales))


def humanize_locales(corpus, folder: Path) -> list[str]:
    """The locales of Django's humanize catalogues that msgfmt -c compiles."""
    prefix, suffix = HUMANIZE.split("{}")
    found = []
    for path in sorted(corpus.glob(HUMANIZE.format("*"))):
        locale = str(path.relative_to(corpus))[len(prefix) : -len(suffix)]
        if not isinstance(compiled(path, folder / "checked.mo"), str):
            found.append(locale)
    return found


SHARDS = 4


@pytest.mark.parametrize("shard", range(SHARDS))
def test_two_catalogues_of_different_languages_are_written_each_under_its_own_rule(
    corpus, tmp_path, shard
):
    locales = humanize_locales(corpus, tmp_path)
    # Each catalogue beside the next two: neighbours in name often share a language family
    # and differ in their rules (sl and sq, uk and ur, ...).
    pairs = [(a, b) for i, a in enumerate(locales) for b in locales[i + 1 : i + 3]]
    failed = []
    for first, second in pairs[shard::SHARDS]:
        output = tmp_path / "out"
        shutil.rmtree(output, ignore_errors=True)
        try:
            pavix.parse.write.po(one_document(corpus, (first, second)), str(output))
        except ValueError as error:
            failed.append((first, second, str(error)[:300]))
            continue
        for locale in (first, second):
            original = compiled(corpus / HUMANIZE.format(locale), tmp_path / "original.mo")
            written = compiled(output / f"{locale}.po", tmp_path / "written.mo")
            if isinstance(written, str):
                failed.append((first, second, locale, written))
                continue
            wrong = differing(original, written, plural_messages(original))
            if wrong:
                failed.append((first, second, locale, wrong[:3]))
    assert len(pairs[shard::SHARDS]) > 40
    assert failed == []
