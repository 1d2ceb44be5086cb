"""A TMX file holding one language beside the source, read without naming the languages: that
language is the document's target locale and each unit's translation in it its ``target``
(also kept in ``targets``), on every reading road. A file of several languages gives no unit
a ``target``. Judged against translate-toolkit's reading of the files."""

from __future__ import annotations

import asyncio
import subprocess

import polib
import pytest
from test_tmx_outside_inputs import po2tmx
from tmx_files import write_tmx
from translate.storage import tmx as toolkit_tmx

import pavix
from pavix import Pavix

AS_WRITTEN = {"runtime_placeholders": False, "inline_placeholders": False}


def oracle(path, language) -> list[tuple[str, str | None]]:
    """translate-toolkit's (source, target) of every unit, asked for the language."""
    with path.open("rb") as handle:
        store = toolkit_tmx.tmxfile(handle, "en", language)
    return [(unit.source, unit.target or None) for unit in store.units]


@pytest.fixture(scope="module", params=["pl", "ja"])
def one_language(request, corpus, tmp_path_factory):
    """(the file, its language): the corpus's Polish TMX, and the Japanese catalogue of the
    corpus made TMX by translate-toolkit's po2tmx."""
    if request.param == "pl":
        return corpus / "tmx" / "glib20.pl.tmx", "pl"
    path = tmp_path_factory.mktemp("ja") / "glib20.ja.tmx"
    subprocess.run(
        [str(po2tmx()), "-l", "ja", str(corpus / "po" / "glib20.ja.po"), str(path)],
        check=True,
        capture_output=True,
    )
    return path, "ja"


def eager(read):
    def units(path):
        document = read(path)
        return document.target_locale, list(document.data.values())

    return units


def streamed(read):
    def units(path):
        document = read(path)
        return document.target_locale, [unit for _unit_id, unit in document.items]

    return units


def awaited(path):
    async def collect():
        bridge = pavix.async_.parse.tmx(str(path), **AS_WRITTEN)
        try:
            return [unit async for _unit_id, unit in bridge]
        finally:
            await bridge.aclose()

    return None, asyncio.run(collect())


ROADS = {
    "parse": eager(lambda path: pavix.parse.tmx(str(path), **AS_WRITTEN)),
    "parse, no bar": eager(lambda path: pavix.parse.tmx(str(path), progress=False, **AS_WRITTEN)),
    "parse, tags": eager(lambda path: pavix.parse.tmx(str(path), include_tags=True)),
    "parallel": eager(lambda path: pavix.parse.tmx_parallel(str(path), **AS_WRITTEN)),
    "stream": streamed(lambda path: pavix.stream.tmx(str(path), **AS_WRITTEN)),
    "parallel stream": streamed(lambda path: pavix.stream.tmx_parallel(str(path), **AS_WRITTEN)),
    "async": awaited,
}


@pytest.mark.parametrize("road", [road for road in ROADS if road != "parse, tags"])
def test_the_one_language_is_each_units_target(one_language, road):
    path, language = one_language
    locale, units = ROADS[road](path)
    assert locale in (language, None if road == "async" else language)
    expected = oracle(path, language)
    assert len(expected) > 1000
    assert [(unit.source, unit.target) for unit in units] == expected
    assert all(unit.targets[language].text == unit.target for unit in units if unit.target)


def test_a_document_asked_for_its_own_source_answers_with_its_translation(one_language):
    path, language = one_language
    pairs = [pair for pair in oracle(path, language) if pair[1]]
    document = Pavix.parse(str(path))
    for source, target in pairs[:: len(pairs) // 20]:
        (best, *_) = document.fuzzy_find(source)
        assert (best.kind, best.translation, best.can_apply) == ("exact", target, True)


# Properties, a note and inline codes make units the full unit parser reads.
UNITS_WITH_CODES = (
    '<tu tuid="a"><prop type="x-status">translated</prop>'
    '<tuv xml:lang="en"><seg>Open <bpt i="1">&lt;b&gt;</bpt>now<ept i="1">&lt;/b&gt;</ept></seg>'
    '</tuv><tuv xml:lang="pl"><seg>Otwórz <bpt i="1">&lt;b&gt;</bpt>teraz<ept i="1">&lt;/b&gt;'
    "</ept></seg></tuv></tu>"
    '<tu tuid="b"><note>a note</note><tuv xml:lang="en"><seg>Close</seg></tuv>'
    '<tuv xml:lang="pl"><seg>Zamknij</seg></tuv></tu>'
    '<tu tuid="c"><tuv xml:lang="en"><seg>Untranslated</seg></tuv></tu>'
)


@pytest.mark.parametrize("road", ["parse", "parse, no bar", "parse, tags", "stream", "async"])
def test_units_the_full_parser_reads_take_their_target_with_its_codes(tmp_path, road):
    path = write_tmx(tmp_path, UNITS_WITH_CODES)
    _locale, units = ROADS[road](path)
    assert [unit.target is not None for unit in units] == [True, True, False]
    for unit in units[:2]:
        entry = unit.targets["pl"]
        assert unit.target == entry.text
        target_codes = unit.tags.target_parts if unit.tags else []
        assert target_codes == (entry.tags.parts if entry.tags else [])


def several(tmp_path, second_at: int):
    """600 units in Polish, and one in German at ``second_at``."""
    units = [
        f'<tu tuid="p{n}"><tuv xml:lang="en"><seg>One {n}</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>Jeden {n}</seg></tuv></tu>'
        for n in range(600)
    ]
    units.insert(
        second_at,
        '<tu tuid="d"><tuv xml:lang="en"><seg>Two</seg></tuv>'
        '<tuv xml:lang="de"><seg>Zwei</seg></tuv></tu>',
    )
    return write_tmx(tmp_path, "".join(units))


@pytest.mark.parametrize("second_at", [0, 1, 300, 599], ids=lambda n: f"second-at-{n}")
def test_a_file_of_several_languages_gives_no_unit_a_target(tmp_path, second_at):
    path = several(tmp_path, second_at)
    for road in ("parse", "parse, no bar", "parallel"):
        locale, units = ROADS[road](path)
        assert locale is None
        assert [unit for unit in units if unit.target is not None] == []


@pytest.mark.parametrize("second_at", [0, 1, 300, 599], ids=lambda n: f"second-at-{n}")
def test_a_stream_gives_targets_only_of_the_locale_it_names(tmp_path, second_at):
    # A stream names its locales by its first batch of units: a target it hands out is the
    # translation of the locale it names, which a writer takes it for.
    path = several(tmp_path, second_at)
    document = pavix.stream.tmx(str(path), **AS_WRITTEN)
    units = [unit for _unit_id, unit in document.items]
    with_target = [unit for unit in units if unit.target is not None]
    if document.target_locale is None:
        assert with_target == []
    else:
        assert document.target_locale == "pl"
        assert with_target and all(u.targets["pl"].text == u.target for u in with_target)


@pytest.mark.parametrize("edited", ["target", "entry"])
def test_an_edited_translation_is_the_one_written_through_an_interchange_file(tmp_path, edited):
    # The unit holds its translation twice; the one a caller edits is written, also after
    # the document went through a file that keeps no trace of which one was edited.
    body = (
        '<tu tuid="a"><tuv xml:lang="en"><seg>Close</seg></tuv>'
        '<tuv xml:lang="pl"><seg>Zamknij</seg></tuv></tu>'
    )
    path = write_tmx(tmp_path, body)
    document = pavix.parse.tmx(str(path))
    unit = document.data["a"]
    if edited == "target":
        unit.target = "Zamknij okno"
    else:
        unit.targets["pl"].text = "Zamknij okno"
    pavix.write.pavix(document, tmp_path / "copy.pavix")
    copy = pavix.parse.pavix(str(tmp_path / "copy.pavix"))
    for written, name in ((document, "direct.po"), (copy, "copy.po")):
        pavix.write.po(written, tmp_path / name)
        catalogue = polib.pofile(str(tmp_path / name))
        assert [(e.msgid, e.msgstr) for e in catalogue] == [("Close", "Zamknij okno")]
