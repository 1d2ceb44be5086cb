"""Every PO reader hands each plural form of a catalogue read for its translations the
catalogue's Plural-Forms, which says what the form's index means: the header's rule as polib
reads it, none where the texts are no translations or the rule states no count of forms (a
template's). A rule gettext cannot use is carried all the same, so the PO writer refuses those
forms in a document of one's own, naming the file, as msgfmt -c refuses the catalogue. The
forms of each reader, in a document of one's own, answer ngettext as the catalogue does
(msgfmt -c and Python's gettext judge)."""

from __future__ import annotations

import polib
import pytest
from gettext_judge import compiled, differing, msgfmt_accepts, plural_messages

import pavix
from pavix.data.structure import BaseStructure
from pavix.parsers.po.extraction import PoExtractor, PoImportMode


def read_whole(path, mode):
    return pavix.parse.po(str(path), mode=mode).data.items()


def read_streamed(path, mode):
    return pavix.stream.po(str(path), mode=mode).items


def read_by_extractor(path, mode):
    return PoExtractor(str(path), mode=PoImportMode(mode)).extract()


READERS = {"parse": read_whole, "stream": read_streamed, "extractor": read_by_extractor}
CATALOGUE = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
    '"Plural-Forms: {}\\n"\n\n'
    'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] ""\nmsgstr[1] ""\n'
)
UNUSABLE_RULES = {
    "a form past the count": "nplurals=2; plural=n;",
    "dividing by zero": "nplurals=2; plural=n / (n - n);",
    "more forms than gettext counts": "nplurals=33; plural=n % 33;",
}
TEMPLATE_RULE = "nplurals=INTEGER; plural=EXPRESSION;"


def glib_catalogues(corpus):
    """glib's catalogues that hold plural messages."""
    paths = sorted((corpus / "po").glob("glib20.*.po"))
    return [path for path in paths if "msgid_plural" in path.read_text(encoding="utf-8")]


def carried_rules(read, path, mode) -> set:
    return {
        unit.plural.extensions.get("gettext_plural_forms")
        for _, unit in read(path, mode)
        if unit.plural is not None
    }


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_every_form_carries_its_catalogues_rule(corpus, read):
    for path in glib_catalogues(corpus):
        rule = polib.pofile(str(path)).metadata["Plural-Forms"]
        assert carried_rules(read, path, "gettext") == {rule}, path.name
        # Read as a template, the texts are no translations: no rule says what they count.
        assert carried_rules(read, path, "source") == {None}, path.name


@pytest.mark.parametrize("rule", UNUSABLE_RULES.values(), ids=UNUSABLE_RULES.keys())
@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_a_rule_gettext_cannot_use_is_carried_as_the_file_said(tmp_path, read, rule):
    path = tmp_path / "catalogue.po"
    path.write_text(CATALOGUE.format(rule), encoding="utf-8")
    assert carried_rules(read, path, "gettext") == {rule}
    # Translated in a document of one's own, the forms are written under their catalogue's
    # rule, or refused naming the file where msgfmt -c refuses that catalogue translated.
    judged = polib.pofile(CATALOGUE.format(rule))
    # Every form the header counts, the untranslated ones empty.
    count = int(rule.split(";")[0].split("=")[1])
    judged[0].msgstr_plural = {i: ("Datei", "Dateien")[i] if i < 2 else "" for i in range(count)}
    judged.save(str(tmp_path / "judged.po"))
    units = dict(read(path, "gettext"))
    for unit in units.values():
        unit.target = "Dateien"
    output = tmp_path / "own.po"
    if msgfmt_accepts(tmp_path / "judged.po"):
        pavix.parse.write.po(BaseStructure("en", "de", units), str(output))
        assert msgfmt_accepts(output)
        assert polib.pofile(str(output)).metadata["Plural-Forms"] == rule
        return
    with pytest.raises(ValueError) as raised:
        pavix.parse.write.po(BaseStructure("en", "de", units), str(output))
    assert str(output) in str(raised.value)
    assert not output.exists()


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_a_template_rule_is_carried_by_no_form(tmp_path, read):
    path = tmp_path / "catalogue.po"
    path.write_text(CATALOGUE.format(TEMPLATE_RULE), encoding="utf-8")
    assert carried_rules(read, path, "gettext") == {None}
    # The same catalogue with a rule gettext uses.
    path.write_text(CATALOGUE.format("nplurals=2; plural=n != 1;"), encoding="utf-8")
    assert carried_rules(read, path, "gettext") == {"nplurals=2; plural=n != 1;"}


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_each_readers_forms_answer_as_their_catalogue(corpus, tmp_path, read):
    judged = 0
    for path in glib_catalogues(corpus):
        original = compiled(path, tmp_path / "original.mo")
        units = dict(read(path, "gettext"))
        # A document of one's own, its target locale the CLDR rule of which may differ.
        output = tmp_path / f"{path.stem}.po"
        pavix.parse.write.po(BaseStructure("en", path.stem.split(".")[1], units), str(output))
        written = compiled(output, tmp_path / "written.mo")
        assert not isinstance(written, str), (path.name, written)
        assert differing(original, written, plural_messages(original)) == [], path.name
        judged += len(plural_messages(original))
    assert judged >= 79  # glib's nine catalogues with plural messages
