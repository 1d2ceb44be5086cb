"""A translator's "not done yet" is never compiled as done. A catalogue goes to a CAT tool as
XLIFF and comes back with target states that say a translation is still to be made, reviewed
or adapted: every road that makes a catalogue of it marks those entries fuzzy, so msgfmt
compiles none of them. The roads: write.po of the document read, of its stream and of a
document of one's own made of its units, the native conversion, the regeneration of the
original catalogue, and the document sent through XLIFF or TMX once more, whose writers keep
the state. Judged by translate-toolkit's xliff2po (the same entries fuzzy), by polib and by
what gettext answers once msgfmt -c compiled the catalogue written."""

from __future__ import annotations

import polib
import pytest
from lxml import etree
from unfinished_states import (
    PLURAL,
    ROWS,
    UNFINISHED,
    XLIFF,
    catalogue,
    compiled,
    judged_rows,
    msgid,
    toolkit_fuzzy,
    translated_by_a_cat_tool,
)

import pavix
from pavix.data.structure import BaseStructure, TranslationStatus
from pavix.parsers.interchange import convert_native_path


def own_document(xliff, original, output) -> None:
    read = pavix.parse.xliff(str(xliff))
    document = BaseStructure(read.source_locale, read.target_locale, dict(read.data))
    pavix.parse.write.po(document, str(output))


def through_xliff(xliff, original, output) -> None:
    again = output.with_suffix(".again.xlf")
    pavix.parse.write.xliff(pavix.parse.xliff(str(xliff)), str(again))
    pavix.parse.write.po(pavix.parse.xliff(str(again)), str(output))


def through_tmx(xliff, original, output) -> None:
    tmx = output.with_suffix(".tmx")
    pavix.parse.write.tmx(pavix.parse.xliff(str(xliff)), str(tmx))
    pavix.parse.write.po(pavix.parse.tmx(str(tmx)), str(output))


def tmx_converted(xliff, original, output) -> None:
    tmx = output.with_suffix(".tmx")
    pavix.parse.write.tmx(pavix.parse.xliff(str(xliff)), str(tmx))
    convert_native_path(str(tmx), str(output), "tmx", "po")


ROADS = {
    "write.po": lambda x, o, out: pavix.parse.write.po(pavix.parse.xliff(str(x)), str(out)),
    "stream": lambda x, o, out: pavix.parse.write.po(pavix.stream.xliff(str(x)), str(out)),
    "own document": own_document,
    "converted": lambda x, o, out: convert_native_path(str(x), str(out), "xliff", "po"),
    "regen.po": lambda x, o, out: pavix.parse.write.regen.po(
        pavix.parse.xliff(str(x)), str(o), str(out)
    ),
    "through XLIFF": through_xliff,
    "through TMX": through_tmx,
    "TMX converted": tmx_converted,
}


@pytest.fixture
def files(tmp_path):
    original, xliff = tmp_path / "messages.po", tmp_path / "messages.xlf"
    catalogue(original)
    translated_by_a_cat_tool(original, xliff)
    return original, xliff


# The roads that keep a catalogue's flags: the XLIFF writer keeps no flags of a catalogue
# read from XLIFF, the TMX writer carries them as the catalogue's TMX form does.
KEEPS_FLAGS = {
    "write.po",
    "stream",
    "own document",
    "converted",
    "regen.po",
    "through TMX",
    "TMX converted",
}


@pytest.mark.parametrize("road", ROADS)
def test_an_unfinished_state_is_written_fuzzy_on_every_road(tmp_path, files, road):
    original, xliff = files
    output = tmp_path / "written.po"
    ROADS[road](xliff, original, output)

    entries = judged_rows(output, xliff, tmp_path / "written.mo")
    one, many, _ = PLURAL
    kept = {"c-format"} if road in KEEPS_FLAGS else set()
    assert set(entries[one].flags) == {"fuzzy", *kept} and toolkit_fuzzy(xliff)[one]
    answers = compiled(output, tmp_path / "written.mo")
    assert [answers.ngettext(one, many, n) for n in (1, 2)] == [one, many]


@pytest.mark.parametrize("state", UNFINISHED)
@pytest.mark.parametrize("writer", ["xliff", "tmx"])
def test_the_xliff_and_tmx_writers_keep_the_state(tmp_path, files, state, writer):
    _, xliff = files
    number = next(n for n, row in enumerate(ROWS) if row[:2] == (state, None) and row[2])
    document = pavix.parse.xliff(str(xliff))
    output = tmp_path / f"again.{writer}"
    getattr(pavix.parse.write, writer)(document, str(output))
    tree = etree.parse(str(output))
    if writer == "xliff":
        (unit,) = (u for u in tree.iter(f"{{{XLIFF}}}trans-unit") if u.get("id") == f"po-{number}")
        assert unit.find(f"{{{XLIFF}}}target").get("state") == state
    else:
        (unit,) = (u for u in tree.iter("tu") if u.get("tuid") == f"po-{number}")
        assert [p.text for p in unit.iter("prop") if p.get("type") == "x-xliff-state"] == [state]


@pytest.mark.parametrize("state", UNFINISHED)
def test_a_status_set_since_says_what_became_of_the_translation(tmp_path, files, state):
    """The state speaks for the translation while the unit's status is the one it was read
    as: a reviewer who approves the unit in a script has the catalogue compile it, and the
    XLIFF written from it no longer says it is not done."""
    _, xliff = files
    number = next(n for n, row in enumerate(ROWS) if row[:2] == (state, None) and row[2])
    document = pavix.parse.xliff(str(xliff))
    unit = document.data[f"po-{number}"]
    assert unit.extensions["xliff_state"] == state
    unit.status = TranslationStatus.APPROVED
    output = tmp_path / "approved.po"
    pavix.parse.write.po(document, str(output))
    entries = {entry.msgid: entry for entry in polib.pofile(str(output))}
    assert not entries[msgid(number)].fuzzy
    again = tmp_path / "approved.xlf"
    pavix.parse.write.xliff(document, str(again))
    states = {
        u.get("id"): u.find(f"{{{XLIFF}}}target").get("state")
        for u in etree.parse(str(again)).iter(f"{{{XLIFF}}}trans-unit")
    }
    assert states[f"po-{number}"] == "final"
