"""A template regenerated for a target locale becomes that locale's catalogue: its header's
placeholders (an empty Language, xgettext's "nplurals=INTEGER; plural=EXPRESSION;", its
"charset=CHARSET") take the locale's values once a translation changes, every other line keeping
its bytes. msgfmt -c, Python's gettext (ngettext for every count against CLDR's rule, written out
independently) and polib judge the catalogue written. A header that names another language or
states its own rule is left as it is."""

from __future__ import annotations

import polib
import pytest
from cldr_whole_number_forms import COUNTS, FORMS
from gettext_judge import compiled, msgfmt_accepts

import pavix
import pavix.parse.write.regen as regen
from pavix.data.structure import StreamingStructure

# As xgettext writes a template.
XGETTEXT_HEADER = """\
# SOME DESCRIPTIVE TITLE.
# Copyright (C) YEAR THE PACKAGE'S COPYRIGHT HOLDER
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: PACKAGE VERSION\\n"
"POT-Creation-Date: 2024-05-01 12:00+0000\\n"
"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"
"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"
"Language-Team: LANGUAGE <LL@li.org>\\n"
"Language: \\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=CHARSET\\n"
"Content-Transfer-Encoding: 8bit\\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"
"""
MESSAGES = """
#: app.py:3
msgid "Open"
msgstr ""

msgctxt "menu"
msgid "Close"
msgstr ""

#: app.py:9
#, python-format
msgid "%(n)d file"
msgid_plural "%(n)d files"
msgstr[0] ""
msgstr[1] ""
"""
FILLED = {
    '"Language: \\n"': '"Language: {locale}\\n"',
    '"Content-Type: text/plain; charset=CHARSET\\n"': (
        '"Content-Type: text/plain; charset=UTF-8\\n"'
    ),
    '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"': '"Plural-Forms: {rule}\\n"',
}


def form_text(index: int) -> str:
    return f"Form {index}: %(n)d Dateien"


def translated(items):
    for unit_id, unit in items:
        if unit.plural is not None:
            unit.target = form_text(int(unit.plural.extensions["gettext_index"]))
        else:
            unit.target = f"«{unit.source}»"
        yield unit_id, unit


def read_whole(path, locale):
    document = pavix.parse.po(str(path), "en", locale, progress=False)
    list(translated(document.data.items()))
    return document


def read_streamed(path, locale):
    stream = pavix.stream.po(str(path), "en", locale)
    return StreamingStructure(stream.source_locale, stream.target_locale, translated(stream.items))


@pytest.fixture
def template(tmp_path):
    path = tmp_path / "messages.pot"
    path.write_text(XGETTEXT_HEADER + MESSAGES, encoding="utf-8")
    return path


@pytest.mark.parametrize("locale", FORMS)
@pytest.mark.parametrize("read", [read_whole, read_streamed], ids=["parse", "stream"])
def test_a_template_regenerated_for_a_locale_is_that_locales_catalogue(
    template, tmp_path, locale, read
):
    output = tmp_path / f"{locale}.po"
    regen.po(read(template, locale), template, output)

    translations = compiled(output, tmp_path / f"{locale}.mo")
    assert not isinstance(translations, str), translations
    assert translations.gettext("Open") == "«Open»"
    assert translations.pgettext("menu", "Close") == "«Close»"
    _, form_of = FORMS[locale]
    for n in COUNTS:
        answer = translations.ngettext("%(n)d file", "%(n)d files", n)
        assert answer == form_text(form_of(n)), (locale, n)

    metadata = polib.pofile(str(output)).metadata
    assert metadata["Language"] == locale
    # The rule write.po gives a catalogue of the locale.
    written = tmp_path / "written.po"
    pavix.parse.write.po(read_whole(template, locale), str(written))
    assert metadata["Plural-Forms"] == polib.pofile(str(written)).metadata["Plural-Forms"]

    # The placeholders took the locale's values and only translation lines changed: every
    # other line kept its bytes.
    rule = metadata["Plural-Forms"]
    header, messages = template.read_text(encoding="utf-8").split("\n\n", 1)
    for placeholder, value in FILLED.items():
        header = header.replace(placeholder, value.format(locale=locale, rule=rule))
    written_header, written_messages = output.read_text(encoding="utf-8").split("\n\n", 1)
    assert written_header == header

    def untranslated(text):
        return [line for line in text.splitlines() if not line.startswith("msgstr")]

    assert untranslated(written_messages) == untranslated(messages)


JA_RULE = "nplurals=1; plural=0;"
SINGULAR = b'\nmsgid "Open"\nmsgstr ""\n'
LAYOUTS = {
    "a template without a Language line gets one at its header's end": (
        b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n',
        b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: ' + JA_RULE.encode() + b'\\n"\n"Language: ja\\n"\n',
    ),
    "CR LF line ends": (
        b'msgid ""\r\nmsgstr ""\r\n"Language: \\n"\r\n'
        b'"Content-Type: text/plain; charset=CHARSET\\n"\r\n'
        b'"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\r\n',
        b'msgid ""\r\nmsgstr ""\r\n"Language: ja\\n"\r\n'
        b'"Content-Type: text/plain; charset=UTF-8\\n"\r\n'
        b'"Plural-Forms: ' + JA_RULE.encode() + b'\\n"\r\n',
    ),
    "a header text without a final line feed": (
        b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;"\n',
        b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: ' + JA_RULE.encode() + b'"\n"\\nLanguage: ja\\n"\n',
    ),
    "fields split over strings and sharing one": (
        b'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\nLang"\n"uage: \\n"\n'
        b'"Plural-Forms: nplurals=INTEGER; "\n"plural=EXPRESSION;\\n"\n"MIME-Version: 1.0\\n"\n',
        b'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\nLanguage: ja\\n"\n'
        b'"Plural-Forms: ' + JA_RULE.encode() + b'\\n"\n"MIME-Version: 1.0\\n"\n',
    ),
    "a Language naming the locale in another spelling stays": (
        b'msgid ""\nmsgstr ""\n"Language: JA\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n',
        b'msgid ""\nmsgstr ""\n"Language: JA\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: ' + JA_RULE.encode() + b'\\n"\n',
    ),
}


@pytest.mark.parametrize("header, expected", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_the_placeholders_are_filled_where_they_stand(tmp_path, header, expected):
    line_end = b"\r\n" if b"\r\n" in header else b"\n"
    body = SINGULAR.replace(b"\n", line_end)
    template = tmp_path / "messages.pot"
    template.write_bytes(header + body)
    document = pavix.parse.po(str(template), "en", "ja", progress=False)
    document.data["Open"].target = "開く"
    output = tmp_path / "ja.po"
    regen.po(document, template, output)
    assert output.read_bytes() == expected + body.replace(b'msgstr ""', 'msgstr "開く"'.encode())
    assert msgfmt_accepts(output)
    assert polib.pofile(str(output)).metadata["Plural-Forms"] == JA_RULE


PLURAL = b'\nmsgid "One file"\nmsgid_plural "%d files"\nmsgstr[0] ""\nmsgstr[1] ""\n'
KEPT = {
    # A header naming another language may not take this one's rule: a translated plural
    # message is refused under its placeholder, as msgfmt refuses it.
    "another language": (
        b'msgid ""\nmsgstr ""\n"Language: fr\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n',
        True,
    ),
    "a rule of its own": (
        b'msgid ""\nmsgstr ""\n"Language: \\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
        b'"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n',
        False,
    ),
    # A catalogue that never named its language, as Babel writes a template: a rule is added
    # only for a translated plural message.
    "no placeholder": (
        b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=utf-8\\n"\n',
        False,
    ),
}


@pytest.mark.parametrize("header, plural_refused", KEPT.values(), ids=KEPT.keys())
def test_a_header_naming_a_language_or_a_rule_is_left_as_it_is(tmp_path, header, plural_refused):
    template = tmp_path / "messages.pot"
    template.write_bytes(header + SINGULAR + PLURAL)
    document = pavix.parse.po(str(template), "en", "de", progress=False)
    document.data["Open"].target = "Öffnen"
    output = tmp_path / "de.po"
    regen.po(document, template, output)
    assert output.read_bytes() == template.read_bytes().replace(
        b'msgstr ""\n\nmsgid "One', b'msgstr "\xc3\x96ffnen"\n\nmsgid "One'
    )

    document.data["One file"].target = "Eine Datei"
    document.data["One file[1]"].target = "%d Dateien"
    if plural_refused:
        with pytest.raises(ValueError, match='translation unit "One file"') as refused:
            regen.po(document, template, output)
        assert str(output) in str(refused.value)
        return
    regen.po(document, template, output)
    assert output.read_bytes().startswith(header)
    assert msgfmt_accepts(output)


def test_an_unchanged_template_is_written_back_byte_for_byte(template, tmp_path):
    document = pavix.parse.po(str(template), "en", "pl", progress=False)
    output = tmp_path / "pl.po"
    regen.po(document, template, output)
    assert output.read_bytes() == template.read_bytes()


@pytest.mark.parametrize("locale", [None, "ja"])
def test_the_locale_given_to_the_regeneration_fills_the_template(template, tmp_path, locale):
    document = pavix.parse.po(str(template), progress=False)
    assert document.target_locale is None
    document.data["Open"].target = "開く"
    if locale is not None:
        document.data["%(n)d file"].target = "%(n)d ファイル"
    output = tmp_path / "out.po"
    regen.po(document, template, output, target_locale=locale)
    metadata = polib.pofile(str(output)).metadata
    if locale is None:
        assert metadata["Language"] == ""
        assert metadata["Plural-Forms"] == "nplurals=INTEGER; plural=EXPRESSION;"
        return
    assert (metadata["Language"], metadata["Plural-Forms"]) == ("ja", JA_RULE)
    # Japanese has one form: the template's empty second one went with the rule.
    assert polib.pofile(str(output)).find("%(n)d file").msgstr_plural == {0: "%(n)d ファイル"}
    assert msgfmt_accepts(output)
