"""Catalogues gettext would refuse are never written as success: each PO road (the PO writer,
regeneration, a catalogue back from XLIFF, the native XLIFF to PO conversion) writes what
msgfmt -c accepts or refuses naming the unit at fault. Small catalogues for each fault: a
plural entry with fewer forms than nplurals, a header without Plural-Forms, gettext's
<inttypes.h> macros beside moved arguments, and format arguments a plural form may or must
take. msgfmt -c and polib judge."""

from __future__ import annotations

import json
import re
import subprocess

import polib
import pytest
from gettext_judge import msgfmt_accepts, names_a_unit, refused_unit

import pavix
from pavix import _nativeformat as native
from pavix.data.structure import StreamingStructure

CONTENT_TYPE = '"Content-Type: text/plain; charset=UTF-8\\n"\n'


def _catalogue(path, body, *fields):
    header = "".join(f'"{field}\\n"\n' for field in fields)
    path.write_text(f'msgid ""\nmsgstr ""\n{CONTENT_TYPE}{header}\n{body}', encoding="utf-8")
    return path


def _idiom(document):
    for unit in document.data.values():
        unit.target = "[xx] " + unit.source


def _on_road(road, document, tmp_path):
    """The document the road writes as PO: the one read from the catalogue, or the one read
    back from the XLIFF file written of it (whole, or streamed for the native conversion)."""
    if road in ("write", "regen"):
        return document
    between = tmp_path / "between.xlf"
    pavix.parse.write.xliff(document, str(between))
    if road == "conversion":
        return pavix.stream.xliff(str(between))
    return pavix.parse.xliff(str(between))


def _write(road, document, original, output):
    """Writes the road's document (read from `original`) to `output`."""
    if road == "regen":
        pavix.parse.write.regen.po(document, str(original), str(output))
    else:
        pavix.parse.write.po(document, str(output))


ROADS = ["write", "regen", "xliff", "conversion"]


def _forms(path):
    return {
        entry.msgid: dict(entry.msgstr_plural) if entry.msgid_plural else entry.msgstr
        for entry in polib.pofile(str(path))
        if entry.msgid
    }


# --- a plural entry with fewer forms than nplurals ------------------------------------------

KANNADA = (
    '#, python-format\nmsgid "%(count)s file"\nmsgid_plural "%(count)s files"\nmsgstr[0] ""\n',
    "Language: kn",
    "Plural-Forms: nplurals=2; plural=(n > 1);",
)


def test_every_form_nplurals_counts_is_a_unit(tmp_path):
    path = _catalogue(tmp_path / "kn.po", *KANNADA)
    assert msgfmt_accepts(path)
    (entry,) = polib.pofile(str(path))
    assert entry.msgstr_plural == {0: ""}  # the file writes one form of two
    document = pavix.parse.po(str(path))
    assert list(document.data) == ["%(count)s file", "%(count)s file[1]"]
    form = document.data["%(count)s file[1]"]
    assert (form.target, form.plural.extensions["gettext_index"]) == (None, "1")
    assert form.source == "{PAVIX_P1} files"


@pytest.mark.parametrize("road", ROADS)
def test_the_idiom_writes_every_form_of_such_an_entry(tmp_path, road):
    path = _catalogue(tmp_path / "kn.po", *KANNADA)
    document = pavix.parse.po(str(path))
    _idiom(document)
    output = tmp_path / "out.po"
    _write(road, _on_road(road, document, tmp_path), path, output)
    assert _forms(output) == {
        "%(count)s file": {0: "[xx] %(count)s file", 1: "[xx] %(count)s files"}
    }
    assert msgfmt_accepts(output)


@pytest.mark.parametrize("context", ["", 'msgctxt "auth"\n'], ids=["no context", "a context"])
@pytest.mark.parametrize("road", ["write", "regen", "xliff"])
def test_a_form_left_without_its_arguments_is_refused_naming_it(tmp_path, road, context):
    body, *fields = KANNADA
    path = _catalogue(tmp_path / "kn.po", body.replace("msgid ", context + "msgid ", 1), *fields)
    oracle = polib.pofile(str(path))
    oracle[0].msgstr_plural = {0: "[xx] %(count)s file", 1: ""}
    oracle.save(str(tmp_path / "polib.po"))
    assert not msgfmt_accepts(tmp_path / "polib.po")

    document = pavix.parse.po(str(path))
    next(iter(document.data.values())).target = "[xx] {PAVIX_P1} file"
    written = _on_road(road, document, tmp_path)
    output = tmp_path / "out.po"
    output.write_text("kept", encoding="utf-8")
    with pytest.raises(ValueError, match="msgstr\\[1\\] does not take the arguments") as raised:
        _write(road, written, path, output)
    # The unit of the form the caller left out.
    assert refused_unit(raised.value) == list(written.data)[1]
    assert output.read_text(encoding="utf-8") == "kept"


@pytest.mark.parametrize(("nplurals", "units"), [(32, 32), (33, 1)])
def test_forms_are_given_units_up_to_gettexts_count(tmp_path, nplurals, units):
    # gettext's plural rules count at most 32 forms; a header that counts more gives the
    # forms the entry writes only.
    path = _catalogue(
        tmp_path / "many.po",
        'msgid "a"\nmsgid_plural "as"\nmsgstr[0] ""\n',
        f"Plural-Forms: nplurals={nplurals}; plural=n;",
    )
    assert len(pavix.parse.po(str(path)).data) == units
    assert len(list(pavix.parsers.PoExtractor(str(path)).extract())) == units


# --- a header without Plural-Forms ----------------------------------------------------------

PLURAL = 'msgid "a"\nmsgstr ""\n\nmsgid "one file"\nmsgid_plural "%d files"\nmsgstr[0] ""\n'


def test_regeneration_adds_the_plural_forms_the_writer_adds(tmp_path):
    path = _catalogue(tmp_path / "de.po", PLURAL + 'msgstr[1] ""\n', "Language: de")
    document = pavix.parse.po(str(path))
    _idiom(document)
    written, regenerated = tmp_path / "written.po", tmp_path / "regen.po"
    pavix.parse.write.po(document, str(written))
    pavix.parse.write.regen.po(document, str(path), str(regenerated))
    for output in (written, regenerated):
        assert msgfmt_accepts(output), output.name
    expected = polib.pofile(str(written)).metadata["Plural-Forms"]
    assert polib.pofile(str(regenerated)).metadata["Plural-Forms"] == expected
    # Only the header gained a line: the field, after the header's last.
    before = path.read_text(encoding="utf-8").splitlines()
    after = regenerated.read_text(encoding="utf-8").splitlines()
    assert after == before[:4] + [f'"Plural-Forms: {expected}\\n"'] + after[5:]
    assert len(after) == len(before) + 1


def test_a_header_is_left_as_it_is_while_no_plural_message_is_translated(tmp_path):
    path = _catalogue(tmp_path / "de.po", PLURAL + 'msgstr[1] ""\n', "Language: de")
    document = pavix.parse.po(str(path))
    document.data["a"].target = "A"
    pavix.parse.write.regen.po(document, str(path), str(tmp_path / "out.po"))
    assert (tmp_path / "out.po").read_text(encoding="utf-8") == path.read_text(
        encoding="utf-8"
    ).replace('msgid "a"\nmsgstr ""', 'msgid "a"\nmsgstr "A"')


@pytest.mark.parametrize("road", ["write", "regen"])
def test_without_a_target_locale_a_translated_plural_message_is_refused(tmp_path, road):
    path = _catalogue(tmp_path / "none.po", PLURAL + 'msgstr[1] ""\n')
    document = pavix.parse.po(str(path))
    _idiom(document)
    assert document.target_locale is None
    with pytest.raises(ValueError, match="give the document a target locale$") as raised:
        _write(road, document, path, tmp_path / "out.po")
    assert refused_unit(raised.value) == "one file"
    assert not (tmp_path / "out.po").exists()


def test_a_plural_forms_field_in_another_case_counts(tmp_path):
    path = _catalogue(
        tmp_path / "hu.po",
        PLURAL + 'msgstr[1] ""\n',
        "Language: hu",
        "Plural-forms: nplurals=2; plural=(n != 1);",
    )
    document = pavix.parse.po(str(path))
    _idiom(document)
    pavix.parse.write.regen.po(document, str(path), str(tmp_path / "out.po"))
    assert "Plural-Forms" not in (tmp_path / "out.po").read_text(encoding="utf-8")
    assert msgfmt_accepts(tmp_path / "out.po")


def test_a_conversion_of_a_catalogue_without_plural_forms_takes_the_target_locales(tmp_path):
    # An XLIFF file of another tool: a gettext plural group, no PO header.
    path = tmp_path / "g.xlf"
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">'
        '<file original="f" datatype="po" source-language="en" target-language="de"><body>'
        '<group restype="x-gettext-plurals" id="m">'
        '<trans-unit id="m[0]"><source>%d file</source><target>%d Datei</target></trans-unit>'
        '<trans-unit id="m[1]"><source>%d files</source><target>%d Dateien</target></trans-unit>'
        "</group></body></file></xliff>",
        encoding="utf-8",
    )
    output = tmp_path / "out.po"
    # The native conversion, which cannot know the locale's Plural-Forms, leaves it to the
    # PO writer.
    assert native.convert_interchange(str(path), str(output), "xliff", "po") is None
    assert not output.exists()
    pavix.parse.write.po(pavix.stream.xliff(str(path)), str(output))
    catalogue = polib.pofile(str(output))
    assert re.match(r"nplurals=2;", catalogue.metadata["Plural-Forms"])
    assert [e.msgstr_plural for e in catalogue] == [{0: "%d Datei", 1: "%d Dateien"}]
    assert msgfmt_accepts(output)


def test_a_conversion_writes_every_form_the_header_counts(tmp_path):
    # Another tool's XLIFF file of a catalogue: a plural group that holds one form of two.
    path = tmp_path / "g.xlf"
    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">'
        '<file original="f" datatype="po" source-language="en" target-language="de"><body>'
        '<trans-unit id="h" restype="x-gettext-domain-header"><source></source>'
        f"<target>Plural-Forms: {GERMANIC}\n</target></trans-unit>"
        '<group restype="x-gettext-plurals" id="m">'
        '<trans-unit id="m[0]"><source>a file</source><target>eine Datei</target></trans-unit>'
        "</group></body></file></xliff>",
        encoding="utf-8",
    )
    output = tmp_path / "out.po"
    assert native.convert_interchange(str(path), str(output), "xliff", "po") == 1
    assert [e.msgstr_plural for e in polib.pofile(str(output))] == [{0: "eine Datei", 1: ""}]
    assert msgfmt_accepts(output)


# --- gettext's <inttypes.h> macros beside moved arguments -----------------------------------

MACROS = (
    '#, c-format\nmsgid "failed to truncate to %<PRIdMAX> bytes in output file %s"\n'
    'msgstr "impossible de tronquer le fichier de sortie %2$s à %1$<PRIdMAX> octets"\n\n'
    '#, c-format\nmsgid "considering %s entry \\"%s\\", timeout %<PRIu64>"\n'
    'msgstr "girdi \\"%2$s\\" %1$s olarak ele elınıyor, zamanaşımı %3$<PRIu64>"\n',
    "Language: fr",
    "Plural-Forms: nplurals=2; plural=(n > 1);",
)
DIRECTIVE = re.compile(r"%(?:(\d+)\$)?(<PRI[a-zA-Z0-9]+>|s)")


def _arguments(text):
    """Each directive's argument number and conversion, as C's printf takes them."""
    found = DIRECTIVE.findall(text)
    numbered = [number for number, _ in found if number]
    assert not numbered or len(numbered) == len(found), text  # all or none
    return {int(number) if number else place: kind for place, (number, kind) in enumerate(found, 1)}


@pytest.mark.parametrize("road", ROADS)
def test_macros_are_numbered_with_the_arguments_they_stand_beside(tmp_path, road):
    path = _catalogue(tmp_path / "fr.po", *MACROS)
    assert msgfmt_accepts(path)
    document = pavix.parse.po(str(path))
    truncate, considering = document.data.values()
    assert considering.source == 'considering {PAVIX_P1} entry "{PAVIX_P2}", timeout {PAVIX_P3}'
    _idiom(document)
    truncate.target = "[xx] {PAVIX_P2} {PAVIX_P1}"  # moved
    output = tmp_path / "out.po"
    _write(road, _on_road(road, document, tmp_path), path, output)
    assert msgfmt_accepts(output)
    written = _forms(output)
    # Each directive stands for the argument of its token in the source.
    assert _arguments(written["failed to truncate to %<PRIdMAX> bytes in output file %s"]) == {
        2: "s",
        1: "<PRIdMAX>",
    }
    assert _arguments(written['considering %s entry "%s", timeout %<PRIu64>']) == {
        1: "s",
        2: "s",
        3: "<PRIu64>",
    }


def test_an_unchanged_catalogue_with_macros_is_written_as_it_stands(tmp_path):
    path = _catalogue(tmp_path / "fr.po", *MACROS)
    document = pavix.parse.po(str(path))
    for road in ("write", "regen"):
        output = tmp_path / f"{road}.po"
        _write(road, document, path, output)
        assert _forms(output) == _forms(path), road


@pytest.mark.parametrize("road", ["write", "regen", "xliff"])
def test_a_text_that_numbers_some_directives_and_not_others_is_refused(tmp_path, road):
    path = _catalogue(tmp_path / "fr.po", *MACROS)
    oracle = polib.pofile(str(path))
    oracle[0].msgstr = "%2$s %<PRIdMAX>"
    oracle.save(str(tmp_path / "polib.po"))
    assert not msgfmt_accepts(tmp_path / "polib.po")

    # The placeholders read as they are written: the text is the caller's own.
    document = pavix.parse.po(str(path), runtime_placeholders=False)
    document.data[
        "failed to truncate to %<PRIdMAX> bytes in output file %s"
    ].target = "%2$s %<PRIdMAX>"
    written = _on_road(road, document, tmp_path)
    with pytest.raises(ValueError, match="numbers some of its C format directives") as raised:
        _write(road, written, path, tmp_path / "out.po")
    assert names_a_unit(raised.value, written)


# --- format arguments of plural forms: where msgfmt is strict --------------------------------

ONE_FORM = "nplurals=1; plural=0;"
GERMANIC = "nplurals=2; plural=(n != 1);"
RUSSIAN = (
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    "(n%100<10 || n%100>=20) ? 1 : 2);"
)
ARABIC = (
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
    "n%100>=11 ? 4 : 5;"
)
# (Plural-Forms, flag, msgid, msgid_plural, forms or a singular msgstr)
FORMATS = [
    (ONE_FORM, "python-format", "an hour", "%(count)s hours", ["1 heure"]),
    (ONE_FORM, "python-format", "an hour", "%(count)s hours", ["%(count)s heures"]),
    (GERMANIC, "python-format", "an hour", "%(count)s hours", ["eine", "%(count)s"]),
    (GERMANIC, "python-format", "an hour", "%(count)s hours", ["%(count)s", "Stunden"]),
    (RUSSIAN, "python-format", "an hour", "%(count)s hours", ["час", "%(count)s", "%(count)s"]),
    (ARABIC, "c-format", "%d file", "%d files", ["none", "", "", "%d", "%d", "%d"]),
    (ARABIC, "c-format", "%d file", "%d files", ["none", "", "", "%d", "", "%d"]),
    # Five counts of 0 to 1000 make a form one msgfmt holds to every argument; four do not.
    ("nplurals=2; plural=(n<4 ? 0 : 1);", "c-format", "%d file", "%d files", ["few", "%d"]),
    ("nplurals=2; plural=(n<5 ? 0 : 1);", "c-format", "%d file", "%d files", ["few", "%d"]),
    # The counts sampled end at 1000.
    ("nplurals=2; plural=(n>996 ? 0 : 1);", "c-format", "%d file", "%d files", ["many", "%d"]),
    ("nplurals=2; plural=(n>995 ? 0 : 1);", "c-format", "%d file", "%d files", ["many", "%d"]),
    # A C form that may leave arguments out takes the first ones, each of its own type.
    (GERMANIC, "c-format", "one %d", "%d and %s", ["eine %d", "%d %s"]),
    (GERMANIC, "c-format", "one %d", "%d and %s", ["eine %s", "%d %s"]),
    # Python reads its tuple whole, in every form.
    (GERMANIC, "python-format", "%d hour", "%d hours", ["eine Stunde", "%d"]),
    (GERMANIC, "c-format", "%d of %s", "", "%s de %d"),
    (GERMANIC, "c-format", "%d of %s", "", "%2$s de %1$d"),
    (GERMANIC, "c-format", "%d of %s", "", "%d de %s en %s"),
    (GERMANIC, "c-format", "%d of %s", "", "%u de %s"),
    (GERMANIC, "c-format", "%d of %s", "", "%ld de %s"),
    (GERMANIC, "c-format", "%d of %s", "", "%i de %s"),
    # glibc's "%m" takes no argument.
    (GERMANIC, "c-format", "block %d: %m", "", "Block %ld: %m"),
    (GERMANIC, "c-format", "block %d: %m", "", "Block %d"),
    (GERMANIC, "c-format", "block %d: %m", "", "Block %1$d: %2$m"),
    (GERMANIC, "c-format", "%<PRIu64> of %s", "", "%<PRIu64> de %s"),
    (GERMANIC, "c-format", "%<PRIu64> of %s", "", "%<PRIu32> de %s"),
    (GERMANIC, "c-format", "%<PRIu64> of %s", "", "%<PRId64> de %s"),
    (GERMANIC, "c-format", "%<PRIi64> of %s", "", "%<PRId64> de %s"),
    (GERMANIC, "c-format", "%a %b %e", "", "%a %b %-d"),  # "%b": no C format string
    (GERMANIC, "python-format", "%(a)s and %(b)s", "", "%(b)s et %(a)s"),
    (GERMANIC, "python-format", "%(a)s and %(b)s", "", "%(b)s seul"),
    (GERMANIC, "python-format", "%(a)s and %(b)s", "", "%(a)s %(c)s %(b)s"),
    (GERMANIC, "python-format", "%(a)s", "", "%(a) r"),  # a conversion the engine lacks
    (GERMANIC, "python-brace-format", "{a} and {b}", "", "{b} und {a}"),
    (GERMANIC, "python-brace-format", "{a} and {b}", "", "{b} allein"),
    (ONE_FORM, "python-brace-format", "one page", "${count} pages", ["${count} Seiten"]),
    (ONE_FORM, "python-brace-format", "one page", "${count} pages", ["eine Seite"]),
    (GERMANIC, "no-c-format", "%d of %s", "", "ohne"),
    # librep's directives are printf's, numbered all or none, as gettext reads them.
    (GERMANIC, "librep-format", "Copied %s to %d", "", "Kopiert %s nach"),
    (GERMANIC, "librep-format", "Copied %s to %d", "", "%2$d: %1$s kopiert"),
    (GERMANIC, "librep-format", "Copied %s to %d", "", "%2$d: %s kopiert"),
    (GERMANIC, "librep-format", "Copied %s to %d", "", "Kopiert %S nach %x"),
    (GERMANIC, "librep-format", "Copied %s to %d", "", "Kopiert %s nach %x"),
    (GERMANIC, "librep-format", "Copied %s to %d", "", "Kopiert %s nach %c"),
    # Object Pascal's conversions are read whatever their case.
    (GERMANIC, "object-pascal-format", "Copied %d files to %S in %s", "", "%2:s %1:S %0:d"),
    (GERMANIC, "object-pascal-format", "Copied %d files to %S in %s", "", "%1:s %S %0:d"),
    (GERMANIC, "object-pascal-format", "Copied %d files to %S in %s", "", "%D nach %s in %S"),
    (GERMANIC, "object-pascal-format", "Copied %d files to %S in %s", "", "%d nach %S"),
    # One name in two conversions makes no format gettext reads: it compares nothing.
    (GERMANIC, "python-format", "%(n)s and %(n)d", "", "%(n)d und %(m)s"),
    (GERMANIC, "python-format", "%(n)s and %(n)r", "", "%(n)d und %(n)r"),
]


def _entry(flag, msgid, msgid_plural, forms):
    lines = [f"#, {flag}", f'msgid "{msgid}"']
    if msgid_plural:
        lines.append(f'msgid_plural "{msgid_plural}"')
        lines += [f'msgstr[{index}] "{form}"' for index, form in enumerate(forms)]
    else:
        lines.append(f'msgstr "{forms}"')
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize(("plural_forms", "flag", "msgid", "msgid_plural", "forms"), FORMATS)
def test_the_writers_refuse_the_format_arguments_msgfmt_refuses(
    tmp_path, plural_forms, flag, msgid, msgid_plural, forms
):
    translated = _catalogue(
        tmp_path / "t.po", _entry(flag, msgid, msgid_plural, forms), f"Plural-Forms: {plural_forms}"
    )
    accepted = msgfmt_accepts(translated)
    # The translation as it stands, written again; and put into an untranslated original.
    untranslated = _catalogue(
        tmp_path / "u.po",
        _entry(flag, msgid, msgid_plural, [""] * len(forms) if msgid_plural else ""),
        f"Plural-Forms: {plural_forms}",
    )
    document = pavix.parse.po(str(untranslated), runtime_placeholders=False)
    for unit, text in zip(document.data.values(), forms if msgid_plural else [forms], strict=True):
        unit.target = text
    for road, write in (
        ("write", lambda out: pavix.parse.write.po(pavix.parse.po(str(translated)), str(out))),
        ("regen", lambda out: pavix.parse.write.regen.po(document, str(untranslated), str(out))),
    ):
        output = tmp_path / f"{road}.po"
        if accepted:
            write(output)
            assert msgfmt_accepts(output), road
            # ...with the translation in it, as polib reads it from the translated catalogue.
            assert _forms(output) == _forms(translated), road
        else:
            with pytest.raises(ValueError, match="msgfmt refuses") as raised:
                write(output)
            assert refused_unit(raised.value) in document.data, road


# --- regeneration of an original msgfmt refuses as it stands ---------------------------------

REFUSED_ORIGINALS = {
    "a byte-order mark": ("\ufeff", 'msgid "a"\nmsgstr ""\n', "a", "byte-order mark"),
    "no header": (None, 'msgid "a"\nmsgstr ""\n', "a", "no header entry"),
    "an empty header": ("", 'msgid "a"\nmsgstr ""\n', "a", "no header entry"),
    "a repeated message": (
        "",
        'msgid "a"\nmsgstr ""\n\nmsgid "a"\nmsgstr ""\n',
        "a#2",
        "repeat those of an earlier message",
    ),
    "a previous string holding U+0004": (
        "Language: de",
        '#, fuzzy\n#| msgid "p\\004q"\nmsgid "a"\nmsgstr ""\n',
        "a",
        "U+0004",
    ),
    "an empty msgid_plural over a msgstr": (
        "Language: de",
        'msgid "a"\nmsgid_plural ""\nmsgstr ""\n',
        "a",
        "msgid_plural is empty",
    ),
    "an empty msgid_plural without a msgstr": (
        "Language: de",
        'msgid "a"\nmsgid_plural ""\n\nmsgid "b"\nmsgstr ""\n',
        "a",
        "msgid_plural is empty",
    ),
    "a form past nplurals": (
        "Plural-Forms: nplurals=2; plural=(n != 1);",
        'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\nmsgstr[1] "y"\nmsgstr[2] "z"\n',
        "a[2]",
        "msgstr[2] is past the nplurals=2",
    ),
}


@pytest.mark.parametrize(
    ("header", "body", "unit_id", "message"),
    REFUSED_ORIGINALS.values(),
    ids=REFUSED_ORIGINALS.keys(),
)
def test_an_edited_original_that_msgfmt_refuses_is_refused(
    tmp_path, header, body, unit_id, message
):
    path = tmp_path / "in.po"
    if header is None:
        text = body
    elif header.startswith("\ufeff"):
        text = header + f'msgid ""\nmsgstr ""\n{CONTENT_TYPE}\n' + body
    elif header:
        text = f'msgid ""\nmsgstr ""\n{CONTENT_TYPE}"{header}\\n"\n\n' + body
    else:
        text = 'msgid ""\nmsgstr ""\n\n' + body
    path.write_text(text, encoding="utf-8")
    assert not msgfmt_accepts(path)
    document = pavix.parse.po(str(path), runtime_placeholders=False)
    output = tmp_path / "out.po"
    # Left as it is, the original comes back byte for byte.
    pavix.parse.write.regen.po(document, str(path), str(output))
    assert output.read_bytes() == path.read_bytes()
    document.data[unit_id].target = "[xx] " + document.data[unit_id].source
    output.write_text("kept", encoding="utf-8")
    streamed = StreamingStructure("en", "de", iter(document.data.items()))
    for edited in (document, streamed):
        with pytest.raises(ValueError, match=re.escape(message)) as raised:
            pavix.parse.write.regen.po(edited, str(path), str(output))
        assert refused_unit(raised.value) == unit_id
        assert output.read_text(encoding="utf-8") == "kept"


# (language, Plural-Forms, entry, new targets by form suffix, the forms written)
MISSING_FORMS = {
    "a missing first form goes before the others": (
        "de",
        GERMANIC,
        'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[1] ""\n',
        {"": "[xx] {PAVIX_P1} file", "[1]": "[xx] {PAVIX_P1} files"},
        {0: "[xx] %d file", 1: "[xx] %d files"},
    ),
    # The forms the counts 3 to 1000 give take the argument; those of 1 and 2 may be empty.
    "missing forms go between and after the others": (
        "ar",
        ARABIC,
        'msgid "%d file"\nmsgid_plural "%d files"\nmsgstr[0] ""\nmsgstr[3] ""\n',
        {form: "[xx] {PAVIX_P1}" + form for form in ("", "[3]", "[4]", "[5]")},
        {0: "[xx] %d", 1: "", 2: "", 3: "[xx] %d[3]", 4: "[xx] %d[4]", 5: "[xx] %d[5]"},
    ),
}


@pytest.mark.parametrize(
    ("language", "plural_forms", "entry", "targets", "expected"),
    MISSING_FORMS.values(),
    ids=MISSING_FORMS.keys(),
)
def test_regeneration_writes_missing_forms_in_index_order(
    tmp_path, language, plural_forms, entry, targets, expected
):
    path = _catalogue(
        tmp_path / "in.po",
        "#, c-format\n" + entry,
        f"Language: {language}",
        f"Plural-Forms: {plural_forms}",
    )
    document = pavix.parse.po(str(path))
    assert len(document.data) == len(expected)
    for form, target in targets.items():
        document.data["%d file" + form].target = target
    output = tmp_path / "out.po"
    pavix.parse.write.regen.po(document, str(path), str(output))
    forms = re.findall(r"msgstr\[(\d)\]", output.read_text(encoding="utf-8"))
    assert forms == [str(index) for index in range(len(expected))]
    assert _forms(output) == {"%d file": expected}
    assert msgfmt_accepts(output)


@pytest.mark.parametrize(("parts", "refused"), [(512, False), (514, True)])
def test_a_plural_expression_past_512_parts_holds_every_form(tmp_path, parts, refused):
    # n<4 gives form 0 four counts, so msgfmt lets it leave the argument out; an expression
    # too long to be read holds every form to every argument. Parts: n, each number, each
    # operator (the conditional one part).
    expression = "(n<4 ? 0 : 1)" + "+0" * ((parts - 6) // 2)
    path = _catalogue(
        tmp_path / "long.po",
        _entry("c-format", "%d file", "%d files", ["few", "%d"]),
        f"Plural-Forms: nplurals=2; plural={expression};",
    )
    assert msgfmt_accepts(path)
    if not refused:
        pavix.parse.write.po(pavix.parse.po(str(path)), str(tmp_path / "out.po"))
        return
    with pytest.raises(ValueError, match="msgstr\\[0\\] does not take the arguments"):
        pavix.parse.write.po(pavix.parse.po(str(path)), str(tmp_path / "out.po"))


def test_parentheses_nested_past_the_bound_are_refused_naming_the_file(tmp_path):
    depth = 100_000
    path = _catalogue(
        tmp_path / "deep.po",
        _entry("c-format", "%d file", "%d files", ["few", "%d"]),
        f"Plural-Forms: nplurals=2; plural={'(' * depth}n<4 ? 0 : 1{')' * depth};",
    )
    assert not msgfmt_accepts(path)
    with pytest.raises(ValueError, match="nests more than 256 levels deep") as raised:
        pavix.parse.po(str(path))
    assert str(path) in str(raised.value)


# Faults of two kinds in one catalogue: format arguments left out (of a singular message and
# of a plural form) and a leading line feed dropped.
EVERY_FAULT = (
    '#, c-format\nmsgid "%s of %d"\nmsgstr ""\n\n'
    'msgid "\\nFiles"\nmsgstr ""\n\n'
    'msgid "Fine"\nmsgstr ""\n\n'
    '#, c-format\nmsgid "one file"\nmsgid_plural "%d files"\nmsgstr[0] ""\nmsgstr[1] ""\n'
)


def _msgfmt_faulty_msgids(path) -> set[str]:
    """The msgids of the entries msgfmt -c finds a fault in (its warnings aside)."""
    entries = [entry for entry in polib.pofile(str(path)) if entry.msgid]
    stderr = subprocess.run(
        ["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True
    ).stderr.decode()
    lines = [int(line) for line in re.findall(r"^[^:]*:(\d+): (?!warning)", stderr, re.M)]
    return {
        max((e for e in entries if e.linenum <= line), key=lambda e: e.linenum).msgid
        for line in lines
        if line >= entries[0].linenum
    }


@pytest.mark.parametrize("road", ["write", "regen", "xliff"])
def test_one_refusal_lists_every_fault_of_the_catalogue_and_what_to_do(tmp_path, road):
    path = _catalogue(
        tmp_path / "de.po",
        EVERY_FAULT,
        "Language: de",
        "Plural-Forms: nplurals=2; plural=(n != 1);",
    )
    oracle = polib.pofile(str(path))
    oracle.find("%s of %d").msgstr = "von %s"
    oracle.find("\nFiles").msgstr = "Dateien"
    oracle.find("Fine").msgstr = "Gut"
    oracle.find("one file").msgstr_plural = {0: "eine Datei", 1: "Dateien"}
    oracle.save(str(tmp_path / "polib.po"))
    refused = _msgfmt_faulty_msgids(tmp_path / "polib.po")
    assert refused == {"%s of %d", "\nFiles", "one file"}

    # Texts as the file has them: a token left out is refused before msgfmt's turn.
    document = pavix.parse.po(str(path), runtime_placeholders=False, inline_placeholders=False)
    targets = ["von %s", "Dateien", "Gut", "eine Datei", "Dateien"]
    for unit, target in zip(document.data.values(), targets, strict=True):
        unit.target = target
    written = _on_road(road, document, tmp_path)
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        _write(road, written, path, output)
    message = str(raised.value)
    assert message.startswith(
        f'nothing was written to "{output}": msgfmt -c would refuse {len(refused)} '
    )
    assert names_a_unit(raised.value, written)
    # Each entry msgfmt refuses is named by its msgid, as the unit's id or beside it.
    for msgid in refused | {"Fine"}:
        assert (json.dumps(msgid) in message) == (msgid in refused), msgid
    for remedy in ("where its msgid does", "keep each placeholder of the msgid"):
        assert remedy in message, remedy
    assert not output.exists()
