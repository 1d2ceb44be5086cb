"""A placeholder keeps its meaning whatever form or order the old translation gave it: small
catalogues and documents with the issue's cases, written by every writer and regenerated,
read back by polib, lxml, csv, json and openpyxl.

- "[xx] " + the source is written with the source's placeholders (the old translation's own
  form only where it differs by its argument number or flags), never renumbered;
- the translation as read is written byte for byte;
- an edit of the old translation keeps its placeholders, numbered where the edit's tokens
  leave their arguments' places;
- the old translation's segment markers and isolated codes never refuse a new translation."""

from __future__ import annotations

import csv
import json
import re
import zipfile

import html5lib
import polib
import pytest
from corpus_edits import MARK, visible_text, workbook_rows
from lxml import etree

import pavix
from pavix.parse import write

# (flag, msgid, old msgstr, msgstr written for "[xx] " + msgid, for "NEW " + old msgstr)
CASES = [
    # Keyless placeholders pair by conversion: the old "%d" is the source's "%d".
    ("", "%s of %d", "%d / %s", "[xx] %s of %d", "NEW %2$d / %1$s"),
    # A date's directives pair by directive and take no argument: never numbered.
    ("python-format", "%b %d, %Y", "%d.%m.%Y", "[xx] %b %d, %Y", "NEW %d.%m.%Y"),
    ("c-format", "%I:%M:%S %p", "%p%I時%M分%S秒", "[xx] %I:%M:%S %p", "NEW %p%I時%M分%S秒"),
    (
        "c-format",
        "%a %b %e %H:%M:%S %Y",
        "%a %e. %b %Y, %H:%M:%S",
        "[xx] %a %b %e %H:%M:%S %Y",
        "NEW %a %e. %b %Y, %H:%M:%S",
    ),
    # Named by name, inner spaces aside; written as the source writes it.
    (
        "",
        "Max {{ limit }} chars",
        "Höchstens {{limit}} Zeichen",
        "[xx] Max {{ limit }} chars",
        "NEW Höchstens {{ limit }} Zeichen",
    ),
    # The source's own mix of numbered and keyless placeholders is left as it is.
    ("", "%d and %2$d", "%d und %2$d", "[xx] %d and %2$d", "NEW %d und %2$d"),
    ("", "%1$s %s", "%1$s %s", "[xx] %1$s %s", "NEW %1$s %s"),
    # The old translation's numbers and flags are its own form of the source's placeholder.
    ("c-format", "%s: %s", "%2$s : %1$s", "[xx] %1$s: %2$s", "NEW %2$s : %1$s"),
    ("gcc-internal-format", "%s: %qs", "%2$qs : %1$s", "[xx] %1$s: %2$qs", "NEW %2$qs : %1$s"),
    ("gfc-internal-format", "%s; %s", "%2$s ; %1$s", "[xx] %1$s; %2$s", "NEW %2$s ; %1$s"),
    ("object-pascal-format", "%s, %s", "%1:s , %0:s", "[xx] %0:s, %1:s", "NEW %1:s , %0:s"),
    ("c-format", "%d files", "%Id Dateien", "[xx] %Id files", "NEW %Id Dateien"),
    # Another directive is another placeholder: "%-d" is not "%e".
    ("c-format", "%e %B", "%-d %B", "[xx] %e %B", "NEW %-d %B"),
]
IDS = [msgid for _, msgid, *_ in CASES]


def _po(path, cases):
    body = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
    for flag, msgid, msgstr, *_ in cases:
        quoted = [text.replace("\\", "\\\\").replace('"', '\\"') for text in (msgid, msgstr)]
        flags = f"#, {flag}\n" if flag else ""
        body += f'\n{flags}msgid "{quoted[0]}"\nmsgstr "{quoted[1]}"\n'
    path.write_text(body, encoding="utf-8")
    return path


# What an outside reader finds in each writer's file: {source: translation}.


def _read_po(path):
    return {entry.msgid: entry.msgstr for entry in polib.pofile(str(path)) if entry.msgid}


def _read_xml(path):
    root = etree.parse(str(path)).getroot()
    found = {}
    if root.tag == "tmx":
        source_language = root.find("header").get("srclang")
        for tu in root.iter("tu"):
            segments = {tuv.get(XML_LANG): tuv.find("seg") for tuv in tu.iter("tuv")}
            source = visible_text(segments.pop(source_language))
            for segment in segments.values():
                found[source] = visible_text(segment)
        return found
    for unit in root.iter("{*}trans-unit"):
        target = unit.find("{*}target")
        if target is not None:
            found[visible_text(unit.find("{*}source"))] = visible_text(target)
    return found


def _read_csv(path):
    with open(path, newline="", encoding="utf-8") as handle:
        return {row["source"]: row["target"] for row in csv.DictReader(handle)}


def _read_xlsx(path):
    header, *rows = workbook_rows(path)
    return {row[header.index("source")]: row[header.index("target")] for row in rows}


XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# name: (write, suffix, read)
WRITERS = {
    "po": (write.po, "po", _read_po),
    "xliff": (write.xliff, "xlf", _read_xml),
    "tmx": (write.tmx, "tmx", _read_xml),
    "csv": (write.csv, "csv", _read_csv),
    "xlsx": (write.xlsx, "xlsx", _read_xlsx),
}


def _written(name, document, tmp_path, original=None):
    """{source: translation} of the file `name` writes (or regenerates from `original`)."""
    if name == "regen":
        out = tmp_path / "regen.po"
        write.regen.po(document, str(original), str(out))
        return _read_po(out)
    if name == "json_i18n":
        # Keyed by unit id: the ids of a catalogue's units are its msgids.
        out = tmp_path / "out.json"
        write.json_i18n(document, str(out), False)
        return json.loads(out.read_text(encoding="utf-8"))
    writer, suffix, read = WRITERS[name]
    out = tmp_path / f"out.{suffix}"
    writer(document, str(out))
    return read(out)


EVERY_WRITER = [*WRITERS, "json_i18n", "regen"]


@pytest.fixture
def catalogue(tmp_path):
    return _po(tmp_path / "in.po", CASES)


def _read(catalogue):
    return pavix.parse.po(str(catalogue), progress=False)


@pytest.mark.parametrize("writer", EVERY_WRITER)
@pytest.mark.parametrize("mark", [MARK, ""], ids=["marked", "as-is"])
def test_the_source_as_translation_is_written_with_the_sources_placeholders(
    catalogue, writer, mark, tmp_path
):
    document = _read(catalogue)
    for unit in document.data.values():
        unit.target = mark + unit.source
    written = _written(writer, document, tmp_path, catalogue)
    expected = {case[1]: mark + case[3].removeprefix(MARK) for case in CASES}
    assert {msgid: written[msgid] for msgid in IDS} == expected


@pytest.mark.parametrize("writer", EVERY_WRITER)
def test_an_edit_of_the_old_translation_keeps_its_placeholders(catalogue, writer, tmp_path):
    document = _read(catalogue)
    for unit in document.data.values():
        unit.target = "NEW " + unit.target
    written = _written(writer, document, tmp_path, catalogue)
    assert {msgid: written[msgid] for msgid in IDS} == {case[1]: case[4] for case in CASES}


@pytest.mark.parametrize("writer", EVERY_WRITER)
def test_a_translation_as_read_is_written_byte_for_byte(catalogue, writer, tmp_path):
    written = _written(writer, _read(catalogue), tmp_path, catalogue)
    assert {msgid: written[msgid] for msgid in IDS} == {case[1]: case[2] for case in CASES}


@pytest.mark.parametrize("writer", ["po", "regen"])
def test_a_python_placeholder_moved_from_its_place_is_refused_naming_the_unit(writer, tmp_path):
    # Python's % operator cannot number its arguments: "%d / %s" moved from "%s of %d".
    path = _po(tmp_path / "in.po", [("python-format", "%s of %d", "%d / %s")])
    document = _read(path)
    ((unit_id, unit),) = document.data.items()
    unit.target = "NEW " + unit.target
    output = tmp_path / ("regen.po" if writer == "regen" else "out.po")
    with pytest.raises(
        ValueError,
        match=f"^nothing was written to {re.escape(repr(str(output)))}: "
        f'unit "{unit_id}", target: .*cannot name it: keep such placeholders in the order',
    ):
        _written(writer, document, tmp_path, path)


# ---------------------------------------------------------------------------------------
# Structure the new text does not name: XLIFF 2's isolated codes, SDLXLIFF's segments.

ISOLATED = """<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:2.0" version="2.0" srcLang="en" trgLang="de">
 <file id="f1"><unit id="u1"><segment>
  <source>Click <sc id="1" isolated="yes"/>here %s<ec id="2" isolated="yes"/> now</source>
  <target>Klick <sc id="1" isolated="yes"/>hier %s<ec id="2" isolated="yes"/> jetzt</target>
 </segment></unit></file>
</xliff>
"""

SEGMENTED = """<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">
 <file original="a" source-language="en-US" target-language="de-DE" datatype="x-sdlxliff">
  <body><trans-unit id="u1">
   <source><g id="1">Hello %s world</g></source>
   <seg-source><g id="1"><mrk mtype="seg" mid="1">Hello %s world</mrk></g></seg-source>
   <target><g id="1"><mrk mtype="seg" mid="1">Hallo %s Welt</mrk></g></target>
  </trans-unit></body>
 </file>
</xliff>
"""

# Codes whose pairs overlap: the source's own structure, whatever it is.
OVERLAPPING = """<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">
 <file original="a" source-language="en" target-language="de" datatype="plaintext">
  <body><trans-unit id="u1">
   <source><bpt id="1">[b]</bpt>bold <bpt id="2">[i]</bpt>both %s<ept id="1">[/b]</ept> italic<ept
    id="2">[/i]</ept></source>
   <target><bpt id="1">[b]</bpt>fett <bpt id="2">[i]</bpt>beides %s<ept id="1">[/b]</ept> kursiv<ept
    id="2">[/i]</ept></target>
  </trans-unit></body>
 </file>
</xliff>
"""

STRUCTURED = {
    "overlapping": (OVERLAPPING, "bold both %s italic"),
    "isolated": (ISOLATED, "Click here %s now"),
    "segmented": (SEGMENTED, "Hello %s world"),
}


# Every writer; regeneration for the XLIFF 1.2 original (XLIFF 2 originals are not regenerated).
STRUCTURE_ROADS = [(shape, writer) for shape in STRUCTURED for writer in WRITERS]
STRUCTURE_ROADS.append(("segmented", "regen"))


@pytest.mark.parametrize(("shape", "writer"), STRUCTURE_ROADS)
def test_the_old_translations_structure_never_refuses_a_new_one(shape, writer, tmp_path):
    text, source = STRUCTURED[shape]
    original = tmp_path / "in.xlf"
    original.write_text(text, encoding="utf-8")
    document = pavix.parse.xliff(str(original), progress=False)
    (unit,) = document.data.values()
    unit.target, unit.targets = MARK + unit.source, {}
    if writer == "regen":
        out = tmp_path / "regen.xlf"
        write.regen.xliff(document, str(original), str(out))
        written = _read_xml(out)
    else:
        written = _written(writer, document, tmp_path)
    assert written == {source: MARK + source}


# The old translation's isolated codes moved about: an edit of it keeps them where it has them.
ISOLATED_MOVED = ISOLATED.replace(
    '<target>Klick <sc id="1" isolated="yes"/>hier %s<ec id="2" isolated="yes"/> jetzt</target>',
    '<target><ec id="2" isolated="yes"/>Klick %s hier<sc id="1" isolated="yes"/> jetzt</target>',
)


# (original, source, the edit written): the old translation's codes pair with the source's by
# what they are (a "<g>" with the source's "<g>", a segment marker with nothing).
EDITED_STRUCTURE = {
    "isolated": (ISOLATED_MOVED, "Click here %s now", "NEW Klick %s hier jetzt"),
    "segmented": (SEGMENTED, "Hello %s world", "NEW Hallo %s Welt"),
}


@pytest.mark.parametrize("writer", WRITERS)
@pytest.mark.parametrize("shape", sorted(EDITED_STRUCTURE))
def test_an_edit_of_a_translation_with_codes_of_its_own_is_written(shape, writer, tmp_path):
    text, source, expected = EDITED_STRUCTURE[shape]
    original = tmp_path / "in.xlf"
    original.write_text(text, encoding="utf-8")
    document = pavix.parse.xliff(str(original), progress=False)
    (unit,) = document.data.values()
    unit.target, unit.targets = "NEW " + unit.target, {}
    assert _written(writer, document, tmp_path) == {source: expected}


def test_the_codes_of_an_edit_keep_ids_of_their_own(tmp_path):
    """The old translation's segment markers and the source's "<g>" codes of one edit share
    no id in the written target."""
    original = tmp_path / "in.xlf"
    original.write_text(SEGMENTED, encoding="utf-8")
    document = pavix.parse.xliff(str(original), progress=False)
    (unit,) = document.data.values()
    unit.target, unit.targets = "NEW " + unit.target, {}
    out = tmp_path / "out.xlf"
    write.xliff(document, str(out))
    (target,) = etree.parse(str(out)).getroot().iter("{*}target")
    ids = [child.get("id") for child in target.iter() if child is not target]
    assert len(ids) == 4
    assert len(set(ids)) == len(ids)


def test_a_new_translation_takes_the_sources_codes(tmp_path):
    """The XLIFF writer writes the new translation's codes as the source's: the source's code
    elements, in its order, and none of the old translation's segment markers."""
    original = tmp_path / "in.xlf"
    original.write_text(SEGMENTED, encoding="utf-8")
    document = pavix.parse.xliff(str(original), progress=False)
    (unit,) = document.data.values()
    unit.target, unit.targets = MARK + unit.source, {}
    out = tmp_path / "out.xlf"
    write.xliff(document, str(out))
    (written,) = etree.parse(str(out)).getroot().iter("{*}trans-unit")

    def codes(element):
        return [etree.QName(child).localname for child in element.iter() if child is not element]

    assert codes(written.find("{*}target")) == codes(written.find("{*}source"))


# ---------------------------------------------------------------------------------------
# Pages: the units keep their text, and nothing of it is re-rendered.

PAGE_TEXTS = [
    "Values %d, %5.2f, %100s here",
    "Files {tree,xpath}.c and {,types}.c",
    "Mixed %1$s %s and %d and %2$d",
]


def _page(path):
    paragraphs = "".join(f"<p>{text}</p>" for text in PAGE_TEXTS)
    path.write_text(f"<html><body>{paragraphs}</body></html>", encoding="utf-8")
    return path


def _page_texts(path):
    tree = html5lib.parse(path.read_bytes(), namespaceHTMLElements=False)
    return ["".join(p.itertext()) for p in tree.iter("p")]


STORY = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<idPkg:Story xmlns:idPkg="http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"'
    ' DOMVersion="8.0"><Story Self="u1">{}</Story></idPkg:Story>'
)
PARAGRAPH = (
    '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
    "<Content>{}</Content></CharacterStyleRange></ParagraphStyleRange>"
)


def _package(path):
    story = STORY.format("".join(PARAGRAPH.format(text) for text in PAGE_TEXTS))
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        package.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
        package.writestr("Stories/Story_u1.xml", story, zipfile.ZIP_DEFLATED)
    return path


def _story_texts(path):
    with zipfile.ZipFile(path) as package:
        story = etree.fromstring(package.read("Stories/Story_u1.xml"))
    return [
        "".join(content.text or "" for content in paragraph.iter("Content"))
        for paragraph in story.iter("ParagraphStyleRange")
    ]


# kind: (makes the original, its name, the texts of a written one as html5lib or lxml reads them)
PAGES = {"html": (_page, "page.html", _page_texts), "idml": (_package, "in.idml", _story_texts)}


@pytest.mark.parametrize("edit", ["none", "source"])
@pytest.mark.parametrize("kind", sorted(PAGES))
def test_a_page_whose_units_keep_their_text_is_written_as_it_was(kind, edit, tmp_path):
    make, name, texts = PAGES[kind]
    original = make(tmp_path / name)
    document = getattr(pavix.parse, kind)(str(original))
    if edit == "source":
        for unit in document.data.values():
            unit.target = unit.source
    out = tmp_path / f"out.{kind}"
    getattr(write, kind)(document, str(out), str(original))
    assert texts(out) == PAGE_TEXTS
