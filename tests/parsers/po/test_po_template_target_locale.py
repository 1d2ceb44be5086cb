"""A template read with a target locale keeps it on every reading road, and every road that
writes from it uses it: the catalogue written gets that locale's `Language` and plural rule
(msgfmt -c and gettext's ngettext judge), the XLIFF its `target-language` and the TMX its
`xml:lang` (lxml reads them). Read without one, a template has no target locale, as before."""

from __future__ import annotations

import gettext
import subprocess

import polib
import pytest
from cldr_whole_number_forms import COUNTS, FORMS
from gettext_judge import compiled
from lxml import etree

import pavix
from pavix import Pavix
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parsers.po.extraction import PoExtractor

# As xgettext writes a template: its Plural-Forms a placeholder a translator fills in.
TEMPLATE = """msgid ""
msgstr ""
"Project-Id-Version: demo\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
{plural_forms}
msgid "Open"
msgstr ""

msgctxt "menu"
msgid "Close"
msgstr ""

msgid "One file"
msgid_plural "%d files"
msgstr[0] ""
msgstr[1] ""
"""
PLACEHOLDER_RULE = '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n'
GERMAN = {
    "Open": "Öffnen",
    "Close": "Schließen",
    "One file": "Eine Datei",
    "%d files": "%d Dateien",
}


def read_whole(path, *locales):
    return pavix.parse.po(str(path), *locales, progress=False)


def read_with_bar(path, *locales):
    return pavix.parse.po(str(path), *locales)


def read_streamed(path, *locales):
    return pavix.stream.po(str(path), *locales)


def read_by_extractor(path, *locales):
    extractor = PoExtractor(str(path), *locales)
    units = dict(extractor.extract())
    return BaseStructure(
        extractor.source_locale,
        extractor.target_locale,
        units,
        source_language=extractor.source_language,
        target_language=extractor.target_language,
        target_locales=(extractor.target_locale,) if extractor.target_locale else (),
        extensions=extractor.extensions,
    )


def read_by_facade(path, *locales):
    return Pavix(pavix.parse.po(str(path), *locales, progress=False)).document


READERS = {
    "parse": read_whole,
    "parse with a bar": read_with_bar,
    "stream": read_streamed,
    "extractor": read_by_extractor,
    "facade": read_by_facade,
}


@pytest.fixture
def template(tmp_path):
    def make(plural_forms=PLACEHOLDER_RULE):
        path = tmp_path / "messages.pot"
        path.write_text(TEMPLATE.format(plural_forms=plural_forms), encoding="utf-8")
        return path

    return make


def translate(items):
    """Each unit given its German text: a plural form its form of the German rule."""
    for unit_id, unit in items:
        if unit.plural is not None:
            unit.target = GERMAN["One file" if unit_id.endswith("file") else "%d files"]
        else:
            unit.target = GERMAN[unit.source]
        yield unit_id, unit


def answers_as_german(path, tmp_path):
    """Whether gettext answers every count as German's rule (one for 1, other otherwise)."""
    mo = tmp_path / "judged.mo"
    done = subprocess.run(["msgfmt", "-c", "-o", str(mo), str(path)], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    with mo.open("rb") as stream:
        translations = gettext.GNUTranslations(stream)
    assert translations.gettext("Open") == "Öffnen"
    assert translations.pgettext("menu", "Close") == "Schließen"
    for n in range(0, 1001):
        expected = GERMAN["One file"] if n == 1 else GERMAN["%d files"]
        assert translations.ngettext("One file", "%d files", n) == expected, n
    return True


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_a_template_keeps_the_target_locale_given(template, read):
    document = read(template(), "en", "de")
    assert (document.target_locale, document.target_language) == ("de", "de")
    assert tuple(document.target_locales) == ("de",)
    assert (document.source_locale, document.source_language) == ("en", "en")
    # Without one, a template has none: its texts are no translations of any language.
    alone = read(template(), "en")
    assert (alone.target_locale, alone.target_language) == (None, None)
    assert tuple(alone.target_locales) == ()


@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_a_translated_template_is_written_under_its_locales_rule(template, tmp_path, read):
    document = read(template(), "en", "de")
    if isinstance(document, StreamingStructure):
        document = StreamingStructure(
            document.source_locale, document.target_locale, translate(document.items)
        )
    else:
        document = BaseStructure(
            document.source_locale,
            document.target_locale,
            dict(translate(document.data.items())),
            extensions=document.extensions,
        )
    output = tmp_path / "messages.de.po"
    pavix.parse.write.po(document, str(output))
    metadata = polib.pofile(str(output)).metadata
    assert metadata["Language"] == "de"
    assert metadata["Plural-Forms"].replace(" ", "").startswith("nplurals=2;")
    assert answers_as_german(output, tmp_path)


def test_a_template_without_plural_forms_is_regenerated_under_its_locales_rule(template, tmp_path):
    path = template(plural_forms="")
    stream = pavix.stream.po(str(path), "en", "de")
    document = StreamingStructure(
        stream.source_locale, stream.target_locale, translate(stream.items)
    )
    output = tmp_path / "messages.de.po"
    pavix.parse.write.regen.po(document, str(path), str(output))
    assert answers_as_german(output, tmp_path)


@pytest.mark.parametrize("read", [read_whole, read_streamed], ids=["parse", "stream"])
def test_the_xliff_and_tmx_of_a_template_name_the_locale_given(template, tmp_path, read):
    xliff = tmp_path / "messages.xlf"
    pavix.parse.write.xliff(read(template(), "en", "de"), str(xliff))
    files = etree.parse(str(xliff)).getroot().findall("{*}file")
    assert {(f.get("source-language"), f.get("target-language")) for f in files} == {("en", "de")}

    # A translation needs a language to stand under: the one given when reading.
    document = read_whole(template(), "en", "de")
    list(translate(document.data.items()))
    tmx = tmp_path / "messages.tmx"
    pavix.parse.write.tmx(document, str(tmx))
    xml_lang = "{http://www.w3.org/XML/1998/namespace}lang"
    languages = {tuv.get(xml_lang) for tuv in etree.parse(str(tmx)).iter("{*}tuv", "tuv")}
    assert languages == {"en", "de"}


@pytest.mark.parametrize("locale", FORMS)
@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_a_templates_plural_message_has_the_forms_of_its_locale(template, tmp_path, read, locale):
    # Whatever forms the template writes (two, or a placeholder rule), the language's are
    # offered: as many, of its categories, in its order, as msginit lays them out.
    categories, form_of = FORMS[locale]
    for plural_forms in (PLACEHOLDER_RULE, ""):
        document = read(template(plural_forms), "en", locale)
        items = (
            document.items if isinstance(document, StreamingStructure) else document.data.items()
        )
        units = dict(items)
        forms = [
            (
                unit.plural.extensions["gettext_index"],
                unit.plural.category.value,
                unit.source == "One file",  # else the plural msgid, projected
            )
            for unit in units.values()
            if unit.plural is not None
        ]
        assert forms == [
            (str(index), category, index == 0) for index, category in enumerate(categories)
        ], plural_forms

    # Written, gettext answers every count with the text of the form the language's rule gives.
    for unit in units.values():
        unit.target = f"form {unit.plural.extensions['gettext_index']}" if unit.plural else "x"
    output = tmp_path / f"messages.{locale}.po"
    pavix.parse.write.po(
        BaseStructure("en", locale, units, extensions=document.extensions), str(output)
    )
    translations = compiled(output, tmp_path / "judged.mo")
    assert not isinstance(translations, str), translations
    for n in COUNTS:
        assert translations.ngettext("One file", "%d files", n) == f"form {form_of(n)}", n
