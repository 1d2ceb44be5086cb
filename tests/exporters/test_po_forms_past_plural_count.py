"""A plural form at or past the nplurals of the catalogue's Plural-Forms is never dropped
unseen: every road that writes a PO catalogue refuses it in a translated entry, naming the file
and the unit (each form of the entry past the count), and writes it where msgfmt -c takes it (an
untranslated or fuzzy entry); a catalogue's TMX and XLIFF, whole or streamed, keep it as a unit.
msgfmt -c and polib judge what is written, msgfmt -c the same entry written by polib, and lxml
the TMX and XLIFF files."""

from __future__ import annotations

import json

import polib
import pytest
from gettext_judge import msgfmt_accepts, refused_units
from lxml import etree

import pavix
from pavix.data.structure import (
    BaseStructure,
    Data,
    Plural,
    StreamingStructure,
    TranslationStatus,
)
from pavix.parsers import interchange

GERMANIC = "nplurals=2; plural=(n != 1);"
STORED_HEADER = {"po_metadata_json": json.dumps({"Plural-Forms": GERMANIC})}
PAST = "msgstr[2] is past the nplurals=2 of the catalogue's header, which msgfmt refuses"


def polib_catalogue(path, forms: dict[int, str], fuzzy: bool = False):
    """A catalogue of one entry holding `forms` under GERMANIC's two, as polib writes it."""
    catalogue = polib.POFile()
    catalogue.metadata = {
        "Content-Type": "text/plain; charset=UTF-8",
        "Language": "de",
        "Plural-Forms": GERMANIC,
    }
    entry = polib.POEntry(msgid="%d file", msgid_plural="%d files", msgstr_plural=forms)
    if fuzzy:
        entry.flags.append("fuzzy")
    catalogue.append(entry)
    catalogue.save(str(path))
    return path


def polib_verdict(tmp_path, forms: dict[int, str], fuzzy: bool = False) -> bool:
    """Whether msgfmt -c takes the entry as polib writes it, every form kept."""
    return msgfmt_accepts(polib_catalogue(tmp_path / "oracle.po", forms, fuzzy))


def units_of(
    forms: dict[int, str], status=TranslationStatus.TRANSLATED, rule: str | None = None
) -> dict[str, Data]:
    """The forms as units; with `rule`, each carries it as the Plural-Forms of its catalogue."""
    units = {}
    for index, text in forms.items():
        unit_id = "n" if index == 0 else f"n[{index}]"
        carried = {} if rule is None else {"gettext_plural_forms": rule}
        units[unit_id] = Data(
            "%d file" if index == 0 else "%d files",
            target=text,
            plural=Plural("%d files", extensions=carried),
            status=status,
        )
    return units


def document_of(units: dict[str, Data]) -> BaseStructure:
    return BaseStructure(
        source_locale="en", target_locale="de", data=units, extensions=STORED_HEADER
    )


def write_document(document, output):
    pavix.parse.write.po(document, output)


def write_streamed(document, output):
    items = iter(document.data.items())
    streamed = StreamingStructure("en", "de", items, extensions=dict(document.extensions))
    pavix.parse.write.po(streamed, output)


def write_whole_document(document, output):
    assert interchange.try_native_base_po_export(document, output, mode="gettext") is not None


def tmx_unit(unit_id: str, data: Data, index: int) -> str:
    props = (
        '<prop type="x-po-entry-index">0</prop><prop type="x-po-msgid">%d file</prop>'
        '<prop type="x-po-msgid-plural">%d files</prop>'
        f'<prop type="x-po-plural-index">{index}</prop>'
    )
    if data.status is TranslationStatus.DRAFT:
        props += '<prop type="x-status">draft</prop>'
    return (
        f'<tu tuid="{unit_id}">{props}<tuv xml:lang="en"><seg>{data.source}</seg></tuv>'
        f'<tuv xml:lang="de"><seg>{data.target}</seg></tuv></tu>'
    )


def convert_tmx(document, output):
    header = f'<prop type="x-po-metadata-json">{{"Plural-Forms":"{GERMANIC}"}}</prop>'
    body = "".join(
        tmx_unit(unit_id, data, int(unit_id[2:-1]) if "[" in unit_id else 0)
        for unit_id, data in document.data.items()
    )
    source = output.with_suffix(".tmx")
    source.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header creationtool="t"'
        ' segtype="sentence" o-tmf="x" adminlang="en" datatype="text" srclang="en"'
        f' tgtlang="de">{header}</header><body>{body}</body></tmx>',
        encoding="utf-8",
    )
    interchange.convert_native_path(source, output, "tmx", "po")


def convert_xliff(document, output):
    header = (
        '<trans-unit id="h" restype="x-gettext-domain-header"><source></source>'
        f"<target>Plural-Forms: {GERMANIC}\n</target></trans-unit>"
    )
    units = ""
    for unit_id, data in document.data.items():
        fuzzy = ""
        if data.status is TranslationStatus.DRAFT:
            fuzzy = '<prop-group><prop prop-type="x-po-flags">fuzzy</prop></prop-group>'
        xliff_id = "n[0]" if unit_id == "n" else unit_id
        units += (
            f'<trans-unit id="{xliff_id}"><source>{data.source}</source>'
            f"<target>{data.target}</target>{fuzzy}</trans-unit>"
        )
    source = output.with_suffix(".xlf")
    source.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">'
        '<file original="f" datatype="plaintext" source-language="en" target-language="de">'
        f'<body>{header}<group restype="x-gettext-plurals" id="n">{units}</group></body>'
        "</file></xliff>",
        encoding="utf-8",
    )
    interchange.convert_native_path(source, output, "xliff", "po")


ROADS = {
    "write.po": write_document,
    "write.po streamed": write_streamed,
    "whole-document export": write_whole_document,
    "TMX to PO": convert_tmx,
    "XLIFF to PO": convert_xliff,
}


@pytest.mark.parametrize("road", ROADS.values(), ids=ROADS.keys())
def test_a_translated_form_past_the_count_is_refused_naming_the_file_and_the_unit(tmp_path, road):
    forms = {0: "%d Datei", 1: "%d Dateien", 2: "%d Dateien (viele)"}
    assert not polib_verdict(tmp_path, forms)
    output = tmp_path / "out.po"
    output.write_text("kept", encoding="utf-8")
    with pytest.raises(ValueError) as raised:
        road(document_of(units_of(forms)), output)
    message = str(raised.value)
    assert message.startswith(f'nothing was written to "{output}"')
    assert refused_units(raised.value) == ["n[2]"]
    assert PAST in message
    assert output.read_text(encoding="utf-8") == "kept"


# (forms, draft: every unit a draft, the forms written)
WRITTEN = {
    # Untranslated (msgstr[0] empty): msgfmt compiles nothing and takes the third form.
    "untranslated entry": (
        {0: "", 1: "", 2: "%d Dateien (viele)"},
        False,
        {0: "", 1: "", 2: "%d Dateien (viele)"},
    ),
    # Fuzzy: not compiled, the form is written as it stands.
    "fuzzy entry": (
        {0: "%d Datei", 1: "%d Dateien", 2: "%d Dateien (viele)"},
        True,
        {0: "%d Datei", 1: "%d Dateien", 2: "%d Dateien (viele)"},
    ),
    # An empty form past the count holds no translation: nothing is lost without it.
    "empty form": (
        {0: "%d Datei", 1: "%d Dateien", 2: ""},
        False,
        {0: "%d Datei", 1: "%d Dateien"},
    ),
}


@pytest.mark.parametrize("road", ROADS.values(), ids=ROADS.keys())
@pytest.mark.parametrize(("forms", "draft", "written"), WRITTEN.values(), ids=WRITTEN.keys())
def test_a_form_msgfmt_takes_is_written_not_dropped(tmp_path, road, forms, draft, written):
    assert polib_verdict(tmp_path, written, fuzzy=draft)
    status = TranslationStatus.DRAFT if draft else TranslationStatus.TRANSLATED
    output = tmp_path / "out.po"
    road(document_of(units_of(forms, status)), output)
    assert msgfmt_accepts(output)
    (entry,) = polib.pofile(str(output))
    assert dict(entry.msgstr_plural) == written
    assert ("fuzzy" in entry.flags) == draft


@pytest.mark.parametrize(
    "road",
    [write_document, write_streamed, write_whole_document],
    ids=["write.po", "write.po streamed", "whole-document export"],
)
def test_every_form_past_the_count_is_listed_in_one_refusal(tmp_path, road):
    units = units_of({0: "%d Datei", 1: "%d Dateien", 3: "%d Dateien (viele)"})
    units |= {
        "other": Data("%d page", target="%d Seite", plural=Plural("%d pages")),
        "other[1]": Data("%d pages", target="%d Seiten", plural=Plural("%d pages")),
        "other[4]": Data("%d pages", target="%d Seiten (viele)", plural=Plural("%d pages")),
        "line": Data("Files\n", target="Dateien"),
    }
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        road(document_of(units), output)
    # The unit named holds the form past the count, not an empty form filling the gap.
    assert sorted(refused_units(raised.value)) == ["line", "n[3]", "other[4]"]
    assert "msgstr[3] is past the nplurals=2" in str(raised.value)
    assert "msgstr[4] is past the nplurals=2" in str(raised.value)
    assert not output.exists()


@pytest.mark.parametrize("road", ROADS.values(), ids=ROADS.keys())
def test_two_forms_of_one_entry_past_the_count_are_both_named(tmp_path, road):
    forms = {0: "%d Datei", 1: "%d Dateien", 2: "%d Dateien (viele)", 3: "%d Dateien (sehr viele)"}
    assert not polib_verdict(tmp_path, forms)
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        road(document_of(units_of(forms)), output)
    assert refused_units(raised.value) == ["n[2]", "n[3]"]
    assert not output.exists()


XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"


def forms_in_tmx(path) -> dict[int, str]:
    forms = {}
    for unit in etree.parse(str(path)).iter("tu"):
        index = unit.find("prop[@type='x-po-plural-index']").text
        forms[int(index)] = unit.find(
            "tuv[@{http://www.w3.org/XML/1998/namespace}lang='de']/seg"
        ).text
    return forms


def forms_in_xliff(path) -> dict[int, str]:
    forms = {}
    for unit in etree.parse(str(path)).iter(f"{{{XLIFF_NS}}}trans-unit"):
        index = unit.find(f".//{{{XLIFF_NS}}}context[@context-type='x-po-plural-index']").text
        forms[int(index)] = unit.find(f"{{{XLIFF_NS}}}target").text
    return forms


EXPORTS = {
    "tmx": (pavix.parse.write.tmx, forms_in_tmx),
    "xliff": (pavix.parse.write.xliff, forms_in_xliff),
}


@pytest.mark.parametrize("read", [pavix.stream.po, pavix.parse.po], ids=["streamed", "whole"])
@pytest.mark.parametrize(("write", "forms_in"), EXPORTS.values(), ids=EXPORTS.keys())
def test_a_catalogues_tmx_and_xliff_keep_every_form_past_the_count(tmp_path, read, write, forms_in):
    forms = {0: "%d Datei", 1: "%d Dateien", 2: "%d Dateien (viele)", 3: "%d Dateien (sehr viele)"}
    path = polib_catalogue(tmp_path / "de.po", forms)
    output = tmp_path / "out.interchange"
    write(read(str(path)), str(output))
    (entry,) = polib.pofile(str(path))
    assert forms_in(output) == dict(entry.msgstr_plural) == forms


# Units that carry their catalogue's rule and a form past its count: where the rule is the
# document's own spelled otherwise, msgfmt's count refuses the form; where the forms move to the
# document's rule (one form to two), a form past their own count stands for no count and is
# refused with its entry, never dropped.
ROAD_SUBSET = {name: ROADS[name] for name in ("write.po", "write.po streamed")}
SPELLED_OTHERWISE = "nplurals=2; plural=n!=1"
ONE_FORM = "nplurals=1; plural=0;"


@pytest.mark.parametrize("road", ROAD_SUBSET.values(), ids=ROAD_SUBSET.keys())
@pytest.mark.parametrize("rule", [SPELLED_OTHERWISE, ONE_FORM], ids=["same rule", "one form"])
def test_a_form_past_its_own_rules_count_is_refused_not_dropped(tmp_path, road, rule):
    past = 2 if rule == SPELLED_OTHERWISE else 1
    forms = {0: "%d Datei", 1: "%d Dateien", 2: "%d Dateien (viele)"}
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        road(document_of(units_of(forms, rule=rule)), output)
    assert f"n[{past}]" in str(raised.value) and "n[2]" in str(raised.value)
    if rule == SPELLED_OTHERWISE:
        assert refused_units(raised.value) == ["n[2]"] and PAST in str(raised.value)
    assert not output.exists()


REGEN_HEADER = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
    f'"Language: de\\n"\n"Plural-Forms: {GERMANIC}\\n"\n\n'
)


@pytest.mark.parametrize(
    ("original", "message"),
    [
        # The original has no line for the third form: the translation has no place.
        ('msgid "a"\nmsgid_plural "as"\nmsgstr[0] ""\nmsgstr[1] ""\n', "a[2]"),
        # It has one, past the count: msgfmt would refuse the translated entry.
        ('msgid "a"\nmsgid_plural "as"\nmsgstr[0] ""\nmsgstr[1] ""\nmsgstr[2] ""\n', PAST),
    ],
)
def test_regeneration_refuses_a_translated_form_past_the_count(tmp_path, original, message):
    path = tmp_path / "in.po"
    path.write_text(REGEN_HEADER + original, encoding="utf-8")
    document = pavix.parse.po(str(path), runtime_placeholders=False)
    units = {
        "a": Data("a", target="x", plural=Plural("as")),
        "a[1]": Data("as", target="xs", plural=Plural("as")),
        "a[2]": Data("as", target="xs (viele)", plural=Plural("as")),
    }
    document = BaseStructure("en", "de", units, extensions=dict(document.extensions))
    output = tmp_path / "out.po"
    output.write_text("kept", encoding="utf-8")
    with pytest.raises(ValueError) as raised:
        pavix.parse.write.regen.po(document, str(path), str(output))
    assert str(path) in str(raised.value) or str(output) in str(raised.value)
    assert "a[2]" in str(raised.value)
    assert message in str(raised.value)
    assert output.read_text(encoding="utf-8") == "kept"
