"""What a plural form says survives every road a catalogue's units take before write.po writes
them: a document of one's own (README example 10), a StreamingStructure over a stream's items,
and the memory's load and to_document. Over every catalogue of the corpus and of the machine
that holds plural messages, msgfmt -c compiles every catalogue written, and Python's gettext
answers ngettext for the counts 0 to 200, 1000 and 10**6 as the original compiled by msgfmt
does. Units of two catalogues in one document or one memory stay one message each, with its own
forms, written under the rule of one of them; where neither rule can say what the other's forms
say (gettext's own reading of the two rules judges that), nothing is written and the refusal
names the units."""

from __future__ import annotations

import asyncio
import gettext
import re
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

import polib
import pytest
from corpus_lookup import PO_SHARDS
from gettext_judge import compiled, differing, plural_messages, unescaped

import pavix
from pavix.data.structure import BaseStructure, StreamingStructure

ROADS = ("own document", "stream", "memory")


@dataclass
class Tally:
    catalogues: int = 0
    messages: int = 0
    differ: list[str] = field(default_factory=list)
    refused: list[str] = field(default_factory=list)


def write(document, output: Path) -> str | None:
    """Writes the document with write.po; the refusal's text where it refuses."""
    try:
        pavix.parse.write.po(document, str(output))
    except ValueError as error:
        return str(error)[:500]
    return None


async def through_memory(dsn: str, documents: list[BaseStructure]) -> list[BaseStructure]:
    """The documents' units loaded into one memory and each document's handed back by
    to_document. Each document has a source locale of its own, so the memory is not partitioned
    by source locale (a partition each would make every load a schema change), and loads run
    four at once."""
    memory = await pavix.database.connect(dsn)
    try:
        await memory.setup(partitioned=False)
        turns = asyncio.Semaphore(4)

        async def load(document):
            async with turns:
                await memory.load(document, progress=False)

        await asyncio.gather(*(load(document) for document in documents))
        return await asyncio.gather(
            *(
                memory.to_document(
                    source_locale=document.source_locale,
                    target_locale=document.target_locale or "",
                )
                for document in documents
            )
        )
    finally:
        await memory.close()


def judge_catalogues(paths: list[Path], folder: Path, dsn: str) -> dict[str, Tally]:
    """Takes every catalogue of `paths` that holds plural messages, msgfmt -c compiles and
    gettext and pavix read, by the three roads, and judges the catalogues written. The memory
    road carries each catalogue's plural messages (every form of each), under a source locale
    of the catalogue's own: they are what is judged, and a load of every message of 1,500
    catalogues would take minutes."""
    candidates = [
        path for path in paths if "msgid_plural" in path.read_text("utf-8", errors="replace")
    ]
    with ThreadPoolExecutor(max_workers=4) as pool:
        originals = list(
            pool.map(lambda p: compiled(p, folder / f"{p.stem}.original.mo"), candidates)
        )
    judged = []
    for number, (path, original) in enumerate(zip(candidates, originals, strict=True)):
        if isinstance(original, str) or not plural_messages(original):
            continue  # msgfmt -c refuses the original, or compiles no plural message of it
        try:
            document = pavix.parse.po(str(path), f"en-p{number}", progress=False)
        except ValueError:
            continue  # a reader's refusal: its tests' business
        judged.append((number, path, original, document))
    plural_units = [
        BaseStructure(
            document.source_locale,
            document.target_locale,
            {unit_id: unit for unit_id, unit in document.data.items() if unit.plural},
        )
        for _, _, _, document in judged
    ]
    outputs = []
    for number, path, original, document in judged:
        own = BaseStructure(document.source_locale, document.target_locale, dict(document.data))
        streamed = pavix.stream.po(str(path), document.source_locale)
        stream = StreamingStructure(streamed.source_locale, streamed.target_locale, streamed.items)
        for road, on_road in (("own document", own), ("stream", stream)):
            output = folder / f"{number}.{road}.po"
            outputs.append((road, path, original, output, write(on_road, output)))
    handed_back = asyncio.run(through_memory(dsn, plural_units))
    for (number, path, original, _), back in zip(judged, handed_back, strict=True):
        output = folder / f"{number}.memory.po"
        outputs.append(("memory", path, original, output, write(back, output)))
    with ThreadPoolExecutor(max_workers=4) as pool:
        written = list(
            pool.map(
                lambda out: None if out[4] else compiled(out[3], out[3].with_suffix(".mo")),
                outputs,
            )
        )
    tallies = {road: Tally() for road in ROADS}
    for (road, path, original, _, refusal), catalogue in zip(outputs, written, strict=True):
        tally = tallies[road]
        tally.catalogues += 1
        messages = plural_messages(original)
        tally.messages += len(messages)
        if refusal or isinstance(catalogue, str):
            tally.refused.append(f"{path.name}: {refusal or catalogue}")
            continue
        tally.differ += [f"{path.name}: {m!r}" for m in differing(original, catalogue, messages)]
    return tallies


def expect_every_road_answers_alike(tallies: dict[str, Tally]) -> None:
    for road, tally in tallies.items():
        assert tally.refused == [], (road, tally.catalogues, tally.refused[:3])
        assert tally.differ == [], (road, tally.messages, len(tally.differ), tally.differ[:5])
    # Every road judged the same catalogues and messages.
    assert len({(t.catalogues, t.messages) for t in tallies.values()}) == 1


# Symfony's plural catalogues are all ones msgfmt -c refuses: there is nothing to judge there.
JUDGED_SHARDS = [shard for shard in PO_SHARDS if shard[0] != "peers/po/gh-symfony-translation"]


@pytest.mark.parametrize("group, shard, shards", JUDGED_SHARDS)
def test_every_corpus_catalogue_answers_alike_on_every_road(
    fresh_dsn, corpus, tmp_path, group, shard, shards
):
    paths = sorted(p for p in (corpus / group).glob("*") if p.suffix in (".po", ".pot"))
    tallies = judge_catalogues(paths[shard::shards], tmp_path, fresh_dsn)
    expect_every_road_answers_alike(tallies)
    # Every shard holds catalogues with plural messages: one that judged none fails.
    assert tallies["stream"].catalogues > 0 and tallies["stream"].messages > 0


def test_every_installed_catalogue_answers_alike_on_every_road(
    fresh_dsn, installed_catalogues, tmp_path
):
    tallies = judge_catalogues(installed_catalogues, tmp_path, fresh_dsn)
    expect_every_road_answers_alike(tallies)
    # Every part holds catalogues of coreutils, gettext or bash with plural messages.
    assert tallies["stream"].catalogues > 0 and tallies["stream"].messages > 0


# --- units of two catalogues ----------------------------------------------------------------

DJANGO = "peers/po/django/"
# (first catalogue, second catalogue, the target locale)
HUMANIZE = DJANGO + "django__contrib__humanize__locale__{}__LC_MESSAGES__django.po"
PAIRS = {
    "one rule": (
        DJANGO + "django__conf__locale__sl__LC_MESSAGES__django.po",
        HUMANIZE.format("sl"),
        "sl",
    ),
    # glib's Slovenian gives form 0 to "other": the same counts, the forms in another order.
    "forms in another order": ("po/glib20.sl.po", HUMANIZE.format("sl"), "sl"),
    # glib's Welsh tells two forms apart, Django's four.
    "fewer forms": ("po/glib20.cy.po", HUMANIZE.format("cy"), "cy"),
    # A Django test catalogue gives 0 a form of its own, glib's French gives it 1's.
    "zero told apart": (
        "po/glib20.fr.po",
        DJANGO + "tests__i18n__other__locale__fr__LC_MESSAGES__django.po",
        "fr",
    ),
}


def plural_rule(catalogue: polib.POFile) -> str:
    return catalogue.metadata["Plural-Forms"].strip()


def live_messages(catalogue: polib.POFile) -> list[tuple[str | None, str, str]]:
    return [(e.msgctxt, e.msgid, e.msgid_plural) for e in catalogue if not e.obsolete]


def in_one_document(corpus, first, second, locale, memory) -> BaseStructure:
    a = pavix.parse.po(str(corpus / first), "en", locale)
    b = pavix.parse.po(str(corpus / second), "en", locale)
    assert not set(a.data) & set(b.data)  # a dict holds one unit of an id
    return BaseStructure("en", locale, {**a.data, **b.data})


def in_one_memory(corpus, first, second, locale, memory) -> BaseStructure:
    memory.setup_sync()
    for path in (first, second):
        memory.load_sync(pavix.parse.po(str(corpus / path), "en", locale), progress=False)
    return memory.to_document_sync(source_locale="en", target_locale=locale)


@pytest.mark.parametrize("together", [in_one_document, in_one_memory], ids=["document", "memory"])
@pytest.mark.parametrize(("first", "second", "locale"), PAIRS.values(), ids=PAIRS.keys())
def test_units_of_two_catalogues_stay_their_messages_with_their_forms(
    memory, corpus, tmp_path, together, first, second, locale
):
    originals = [polib.pofile(str(corpus / path)) for path in (first, second)]
    output = tmp_path / "both.po"
    pavix.parse.write.po(together(corpus, first, second, locale, memory), str(output))
    written = compiled(output, tmp_path / "both.mo")
    assert not isinstance(written, str), written
    # Each message once, the two catalogues' together, those sharing an entry number too.
    messages = live_messages(polib.pofile(str(output)))
    assert len(messages) == len(set(messages))
    assert sorted(messages, key=repr) == sorted(
        live_messages(originals[0]) + live_messages(originals[1]), key=repr
    )
    # Under the rule of one of them, never one the forms were not made under.
    assert plural_rule(polib.pofile(str(output))) in {plural_rule(o) for o in originals}
    for number, path in enumerate((first, second)):
        original = compiled(corpus / path, tmp_path / f"{number}.mo")
        messages = plural_messages(original)
        assert messages
        assert differing(original, written, messages) == []


# Two catalogues whose first message is the same msgid under different contexts: the same
# entry number and msgid, told apart by the context alone.
SAME_ENTRY = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: fr\\n"\n'
    '"Plural-Forms: nplurals=2; plural=(n > 1);\\n"\n\n'
    'msgctxt "{context}"\nmsgid "%d item"\nmsgid_plural "%d items"\n'
    'msgstr[0] "%d {one}"\nmsgstr[1] "%d {many}"\n'
)
CONTEXTS = {"disk": ("fichier", "fichiers"), "mail": ("pièce jointe", "pièces jointes")}


def test_messages_of_one_entry_number_and_msgid_stay_apart_by_their_context(tmp_path):
    """A catalogue's plural forms are one entry by their entry number, msgid and context: two
    catalogues' messages that share the first two stay two messages. (A memory holding both
    hands back one of them today: its document keys units by their unit key, "po-0" for
    both.)"""
    paths = []
    for context, (one, many) in CONTEXTS.items():
        paths.append(tmp_path / f"{context}.po")
        paths[-1].write_text(SAME_ENTRY.format(context=context, one=one, many=many), "utf-8")
    catalogues = [pavix.parse.po(str(path), "en", "fr") for path in paths]
    # Each reader's ids are "po-0" and "po-0[1]": the document keys one catalogue's apart.
    assert set(catalogues[0].data) == set(catalogues[1].data)
    units = {**catalogues[0].data, **{f"mail:{k}": u for k, u in catalogues[1].data.items()}}
    document = BaseStructure("en", "fr", units)
    output = tmp_path / "both.po"
    pavix.parse.write.po(document, str(output))
    written = compiled(output, tmp_path / "both.mo")
    assert not isinstance(written, str), written
    for context, (one, many) in CONTEXTS.items():
        answers = [written.npgettext(context, "%d item", "%d items", n) for n in (1, 2)]
        assert answers == [f"%d {one}", f"%d {many}"], context
    assert sorted(e.msgctxt for e in polib.pofile(str(output))) == sorted(CONTEXTS)


def tells_apart(rule: str, other: str) -> bool:
    """Whether gettext's reading of `rule` gives one form to counts `other` gives different
    forms: then a catalogue of `rule` cannot say what the forms of `other` say."""
    forms = gettext.c2py(rule.split("plural=", 1)[1].rstrip(";"))
    others = gettext.c2py(other.split("plural=", 1)[1].rstrip(";"))
    taken: dict[int, int] = {}
    return any(taken.setdefault(forms(n), others(n)) != others(n) for n in range(2001))


REFUSED = re.compile(r'^  translation unit "((?:[^"\\]|\\.)*)".* is a form of Plural-Forms ', re.M)
# French as some catalogues count it: 0 takes the plural, as in English. Its two translated
# messages are refused, each form by its id; its untranslated one has no form to move.
OTHER_FRENCH = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: fr\\n"\n'
    '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n\n'
    'msgid "%d new mail"\nmsgid_plural "%d new mails"\n'
    'msgstr[0] "%d nouveau courrier"\nmsgstr[1] "%d nouveaux courriers"\n\n'
    'msgid "%d old mail"\nmsgid_plural "%d old mails"\nmsgstr[0] ""\nmsgstr[1] ""\n\n'
    'msgid "%d sent mail"\nmsgid_plural "%d sent mails"\n'
    'msgstr[0] "%d courrier envoyé"\nmsgstr[1] "%d courriers envoyés"\n'
)
CATALOGUE_RULE = re.compile(r'than the catalogue\'s "((?:[^"\\]|\\.)*)"')


def refused_forms(document: BaseStructure, catalogue_rule: str) -> set[str]:
    """The ids of every form of each plural message the catalogue's rule cannot take: the
    units of a message made under another rule of which some form holds a translation."""
    messages: dict[tuple, list[tuple[str, object]]] = {}
    for unit_id, unit in document.data.items():
        rule = unit.plural.extensions.get("gettext_plural_forms") if unit.plural else None
        if rule is None or rule == catalogue_rule:
            continue
        key = (unit.extensions.get("po_msgctxt"), unit.extensions["po_msgid"], rule)
        messages.setdefault(key, []).append((unit_id, unit))
    return {
        unit_id
        for forms in messages.values()
        if any(unit.target for _, unit in forms)
        for unit_id, _ in forms
    }


@pytest.mark.parametrize("together", [in_one_document, in_one_memory], ids=["document", "memory"])
def test_catalogues_whose_rules_cannot_meet_are_refused_naming_the_units(
    memory, corpus, tmp_path, together
):
    first = corpus / "po/glib20.fr.po"
    second = tmp_path / "other.fr.po"
    second.write_text(OTHER_FRENCH, encoding="utf-8")
    rules = [plural_rule(polib.pofile(str(path))) for path in (first, second)]
    assert tells_apart(rules[0], rules[1]) and tells_apart(rules[1], rules[0])
    output = tmp_path / "both.po"
    document = together(corpus, first, second, "fr", memory)
    with pytest.raises(ValueError) as raised:
        pavix.parse.write.po(document, str(output))
    message = str(raised.value)
    assert message.startswith(f'nothing was written to "{output}"')
    named = [unescaped(quoted) for quoted in REFUSED.findall(message)]
    assert len(named) == len(set(named))
    # Every form refused is named, whichever rule the catalogue took.
    assert set(named) == refused_forms(document, unescaped(CATALOGUE_RULE.search(message)[1]))
    if together is in_one_document:
        # The forms of the catalogue met second, each under its own id.
        assert named == ["%d new mail", "%d new mail[1]", "%d sent mail", "%d sent mail[1]"]
    assert not output.exists()
