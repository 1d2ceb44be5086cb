"""XLIFF 1.2 whose <file> elements are of different target languages (one document, several
target locales), regenerated after the README's edit: every unit gets its new target, those
holding placeholders and inline codes too, whether the edit went to the unit's target or to
its entries, and whether the files are one resource (the reader folds each unit's copies into
one unit with a target per language) or several; alternative translations stay as they were,
and the log counts what was placed. A text under a locale that none of a unit's files has is
refused, naming the file and the unit. Judged by lxml on the regenerated file."""

import logging

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
import pavix.stream
from pavix.data.structure import StreamingStructure, TargetData

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"

# One file's units: the same ids in every file. A plain unit with alternative translations,
# printf and named placeholders, and each kind of inline code; the last has no target yet.
UNITS = (
    '<trans-unit id="plain"><source>Hello</source><target>Old</target>'
    '<alt-trans match-quality="80"><source>Hello!</source>'
    '<target xml:lang="{lang}">Alt</target></alt-trans></trans-unit>'
    '<trans-unit id="printf"><source>%s has %d files</source>'
    "<target>%s: %d old</target></trans-unit>"
    '<trans-unit id="named"><source>At most {{{{ limit }}}} items</source>'
    "<target>Old {{{{ limit }}}}</target></trans-unit>"
    '<trans-unit id="g"><source>Press <g id="1" ctype="bold">OK</g> now</source>'
    '<target>Old <g id="1" ctype="bold">OK</g></target></trans-unit>'
    '<trans-unit id="x"><source>Line<x id="2"/>break</source>'
    '<target>Old<x id="2"/></target></trans-unit>'
    '<trans-unit id="ph"><source>Open <ph id="3">{{0}}</ph> file</source>'
    '<target>Old <ph id="3">{{0}}</ph></target></trans-unit>'
    '<trans-unit id="bpt"><source>A <bpt id="4">&lt;b&gt;</bpt>bold<ept id="4">&lt;/b&gt;</ept>'
    " word</source><target>Old</target></trans-unit>"
    '<trans-unit id="new"><source>Fresh %s <x id="5"/></source></trans-unit>'
)


def _xliff(languages, one_resource=False) -> str:
    files = "".join(
        f'<file original="{"messages" if one_resource else f"f{number}"}" source-language="en" '
        f'target-language="{lang}" datatype="plaintext"><body>{UNITS.format(lang=lang)}</body>'
        "</file>"
        for number, lang in enumerate(languages)
    )
    return (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2" xmlns="{XLIFF_NS}">'
        f"{files}</xliff>\n"
    )


def _content(element) -> tuple[str, list]:
    """The element's text with its codes' own texts, and each code element with its
    attributes: what a reader sees of a source or target, whoever wrote it."""
    return "".join(element.itertext()), [
        (etree.QName(code).localname, dict(code.attrib)) for code in element.iterdescendants()
    ]


def _units(path):
    return list(etree.parse(str(path)).iter(f"{{{XLIFF_NS}}}trans-unit"))


def _set_target(unit, _languages, text):
    unit.target = text


def _set_entries(unit, languages, text):
    # Each locale the unit has a target for; a unit without one, its file's.
    locales = list(unit.targets) or [languages[int(unit.extensions["resource_index"])]]
    unit.targets = {**unit.targets, **{locale: TargetData(text) for locale in locales}}


LANGUAGES = [("fr", "de"), ("fr", "de", "ja"), ("de", "de-AT", "fr")]


@pytest.mark.parametrize("one_resource", [False, True], ids=["resources", "one-resource"])
@pytest.mark.parametrize("edit", [_set_target, _set_entries], ids=["target", "entries"])
@pytest.mark.parametrize("languages", LANGUAGES, ids="-".join)
def test_every_unit_of_every_file_gets_its_new_target(
    tmp_path, caplog, languages, edit, one_resource
):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(_xliff(languages, one_resource), encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    assert len(document.target_locales) == len(set(languages)) > 1
    for unit in document.data.values():
        edit(unit, languages, "[xx] " + unit.source)
    with caplog.at_level(logging.INFO, logger="pavix.exporters.regen"):
        regen.xliff(document, original, output)
    units = _units(output)
    assert len(units) == len(_units(original))
    assert f"XLIFF regeneration: {len(units)} units applied, 0 keys never met" in caplog.text
    for unit in units:
        source_text, source_codes = _content(unit.find("{*}source"))
        target_text, target_codes = _content(unit.find("{*}target"))
        assert target_text == "[xx] " + source_text, unit.get("id")
        assert target_codes == source_codes, unit.get("id")
    # What is not a target stays as it was.
    before = [etree.tostring(alt) for alt in etree.parse(str(original)).iter("{*}alt-trans")]
    after = [etree.tostring(alt) for alt in etree.parse(str(output)).iter("{*}alt-trans")]
    assert after == before and len(before) == len(languages)


def test_an_untouched_multi_language_file_is_written_back_byte_for_byte(tmp_path):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(_xliff(("fr", "de")), encoding="utf-8")
    regen.xliff(pavix.parse.xliff(str(original)), original, output)
    assert output.read_bytes() == original.read_bytes()


def _in_memory(path, edit):
    document = pavix.parse.xliff(str(path))
    for unit_id, unit in document.data.items():
        edit(unit_id, unit)
    return document


def _streamed(path, edit):
    stream = pavix.stream.xliff(str(path))

    def items():
        for unit_id, unit in stream.items:
            edit(unit_id, unit)
            yield unit_id, unit

    return StreamingStructure(
        source_locale=stream.source_locale, target_locale=stream.target_locale, items=items()
    )


@pytest.mark.parametrize("read", [_in_memory, _streamed], ids=["in-memory", "streamed"])
def test_a_text_for_a_locale_no_file_of_the_unit_has_is_refused(tmp_path, read):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(_xliff(("fr", "de")), encoding="utf-8")

    def add_german(unit_id, unit):
        # "named" stands in the French file only (the German one's is "1:named").
        if unit_id == "named":
            unit.targets = {**unit.targets, "de": TargetData("Neu {PAVIX_P1}")}

    with pytest.raises(ValueError) as refused:
        regen.xliff(read(original, add_german), original, output)
    assert str(original) in str(refused.value) and "'named'" in str(refused.value)
    assert not output.exists()
    # The caller's locale chooses: the unit's German text is written, its French one is not
    # asked for.
    regen.xliff(read(original, add_german), original, output, target_locale="de")
    assert "Neu {{ limit }}" in [
        "".join(unit.find("{*}target").itertext())
        for unit in _units(output)
        if unit.get("id") == "named"
    ]
