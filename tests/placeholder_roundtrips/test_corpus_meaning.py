"""Over every PO, XLIFF and TMX file of the corpus and its peers: every unit with placeholders
is given the README's translation, "[xx] " + its source, and the document is written by every
writer and regenerated. An outside reader (polib, lxml, csv, json, openpyxl) finds each such
translation meaning "[xx] " + the source written beside it, placeholder for placeholder, as the
independent reading of arguments.py reads them; the translations left alone come out as the
original has them (polib's text, lxml's text, and lxml's element byte for byte where the file
is regenerated). Every HTML page of the corpus is regenerated unchanged (html5lib)."""

from __future__ import annotations

from collections import Counter
from pathlib import Path

import html5lib
import polib
import pytest
from arguments import placeholders_as_written
from corpus_edits import (
    edit,
    has_placeholders,
    is_marked,
    json_texts,
    judge_csv,
    judge_po,
    judge_xlsx,
    judge_xml,
    po_forms,
    po_translations,
    refusal_names_a_unit,
    same_elements,
    visible_text,
    xml_units,
)
from lxml import etree

import pavix
from pavix.data.structure import BaseStructure
from pavix.parse import write

XML_SHARDS = 3
NO_LOCALE = "its target has no locale to be written under"


def _xml_files(corpus: Path) -> list[Path]:
    found = [*sorted((corpus / "xliff").iterdir()), *sorted((corpus / "tmx").iterdir())]
    return found + sorted(
        path for path in (corpus / "peers" / "xliff").rglob("*") if path.is_file()
    )


def _read(path: Path, kind: str):
    """The document, or None for a file its reader refuses or that lxml or polib, the judges,
    cannot read."""
    try:
        if kind == "po":
            polib.pofile(str(path))
        else:
            etree.parse(str(path))
        return getattr(pavix.parse, kind)(str(path), progress=False)
    except (OSError, KeyError, ValueError, etree.XMLSyntaxError):
        return None


def _kind(path: Path) -> str | None:
    if path.suffix in (".po", ".pot"):
        return "po"
    try:
        root = etree.parse(str(path)).getroot()
    except etree.XMLSyntaxError:
        return None  # made to be malformed: lxml, the judge, cannot read it
    return "tmx" if etree.QName(root).localname == "tmx" else "xliff"


def _is_xliff_1(path: Path) -> bool:
    root = etree.parse(str(path)).getroot()
    return etree.QName(root).localname == "xliff" and not root.get("version", "").startswith("2")


def _edited_only(document) -> BaseStructure:
    return BaseStructure(
        source_locale=document.source_locale,
        target_locale=document.target_locale,
        data={key: unit for key, unit in document.data.items() if has_placeholders(unit)},
    )


def _write(writer, document, output: Path) -> bool:
    """Writes; False when the writer refused a unit whose moved placeholder cannot be
    numbered (the one refusal the idiom may meet), naming it, or a TMX translation of a
    document without a target locale."""
    output.unlink(missing_ok=True)
    try:
        writer(document, str(output))
    except ValueError as error:
        assert refusal_names_a_unit(error) or NO_LOCALE in str(error), error
        assert not output.exists()
        return False
    return True


def _check_file(path: Path, tmp_path: Path) -> int:
    """Writes and regenerates one file's document; returns the number of units edited."""
    kind = _kind(path)
    document = kind and _read(path, kind)
    if document is None:
        return 0
    edited = edit(document)
    if not edited:
        return 0
    outputs = {name: tmp_path / f"out.{name}" for name in ("po", "xliff", "tmx")}
    judges = {"po": judge_po, "xliff": judge_xml, "tmx": judge_xml}
    for name, output in outputs.items():
        if not _write(getattr(write, name), document, output):
            continue
        wrong, _left = judges[name](output)
        assert wrong == [], (path.name, name)
        # Marked translations are edited units, none twice (a catalogue's plural forms past its
        # header's count are not written, nor TMX translations of a document without locale).
        assert sum(1 for _ in _marked(output, name)) <= edited, (path.name, name)
        if name == kind:
            _assert_left_alone(path, kind, output)

    regenerated = tmp_path / f"regen{path.suffix}"
    if kind != "xliff" or _is_xliff_1(path):
        regen = getattr(write.regen, kind)
        try:
            regen(document, str(path), str(regenerated))
        except ValueError as error:
            assert refusal_names_a_unit(error), error
        else:
            if kind == "po":
                assert judge_po(regenerated)[0] == [], path.name
                _assert_left_alone(path, kind, regenerated, written=False)
            else:
                assert judge_xml(regenerated)[0] == [], path.name
                assert same_elements(path, regenerated) == [], path.name

    subset = _edited_only(document)
    sheet, flat, book = tmp_path / "out.csv", tmp_path / "out.json", tmp_path / "out.xlsx"
    if _write(write.csv, subset, sheet):
        wrong, targets = judge_csv(sheet)
        assert wrong == [], path.name
        if _write(lambda d, out: write.json_i18n(d, out, False), subset, flat):
            assert json_texts(flat) == targets, path.name
    if _write(write.xlsx, subset, book):
        assert judge_xlsx(book) == [], path.name
    return edited


def _marked(output: Path, name: str):
    if name == "po":
        for entry in polib.pofile(str(output)):
            if entry.msgid and not entry.obsolete:
                yield from (text for _, text in po_forms(entry) if is_marked(text))
        return
    for _source, targets in xml_units(output):
        yield from (t for t in targets.values() if is_marked(visible_text(t)))


def _assert_left_alone(original: Path, kind: str, output: Path, written: bool = True) -> None:
    """The translations of the original that no edit touched are in the output as they were,
    and nothing else is. A `written` catalogue holds only the plural forms its header counts;
    a regenerated one keeps the others."""
    if kind == "po":
        edited = {key for key, text in po_translations(output).items() if is_marked(text)}
        before = {
            key: text
            for key, text in po_translations(original, counted_forms_only=written).items()
            if text and key not in edited
        }
        after = {key: text for key, text in po_translations(output).items() if key not in edited}
        assert {key: text for key, text in after.items() if text} == before, original.name
        return
    marked_sources = Counter(
        source
        for source, targets in xml_units(output)
        for element in targets.values()
        if is_marked(visible_text(element))
    )
    before = Counter()
    for source, targets in xml_units(original):
        for language, element in targets.items():
            if marked_sources[source] > 0:
                marked_sources[source] -= 1
            elif text := visible_text(element):
                before[(source, language, text)] += 1
    assert judge_xml(output)[1] == before, original.name


def test_po_catalogues(chunk, tmp_path):
    edited = sum(_check_file(path, tmp_path) for path in chunk)
    assert edited > 0


@pytest.mark.parametrize("shard", range(XML_SHARDS))
def test_xliff_and_tmx_files(corpus, shard, tmp_path):
    files = _xml_files(corpus)[shard::XML_SHARDS]
    edited = sum(_check_file(path, tmp_path) for path in files)
    assert edited > 0


def _text_nodes(page: Path) -> list[str]:
    """The text nodes of a page as html5lib reads it (as UTF-8), in document order, their
    leading and trailing white space (the page's layout) left out; blank ones are skipped."""
    root = html5lib.parse(
        page.read_bytes(),
        treebuilder="etree",
        namespaceHTMLElements=False,
        transport_encoding="utf-8",
    )
    found = []
    for element in root.iter():
        for text in (element.text, element.tail):
            if text and text.strip():
                found.append(text.strip())
    return found


def _placeholders(page: Path) -> Counter:
    """Every placeholder of the page's text nodes, as written."""
    return Counter(found for text in _text_nodes(page) for found in placeholders_as_written(text))


def _nodes_missing(page: Path, written: Path) -> list[str]:
    """The text nodes of `page` holding a placeholder that `written` holds nowhere byte for byte
    (in a text node of its own, or within one it joined to its neighbours)."""
    joined = "\x00".join(_text_nodes(written))
    return [
        text for text in _text_nodes(page) if placeholders_as_written(text) and text not in joined
    ]


def test_html_pages_regenerate_unchanged(corpus, tmp_path):
    """Every page of the corpus, regenerated from its units as read and again with every unit
    keeping its text (its translation set to its source): each text node of the original that
    holds a placeholder is in both pages byte for byte, and the placeholders of both pages are
    the original's, each written as it was. (The regenerated page is laid out anew: a block's
    own text written as a translation goes before its nested blocks, and text nodes may part
    differently.)"""
    pages = sorted((corpus / "peers" / "html").rglob("*.htm*"))
    assert len(pages) > 50
    checked = 0
    for page in pages:
        as_read, kept = tmp_path / "as-read.html", tmp_path / "kept.html"
        write.html(pavix.parse.html(str(page)), str(as_read), str(page))
        document = pavix.parse.html(str(page))
        for unit in document.data.values():
            unit.target = unit.source
        write.html(document, str(kept), str(page))
        assert _nodes_missing(page, as_read) == [], page.name
        assert _nodes_missing(as_read, kept) == [], page.name
        assert _placeholders(kept) == _placeholders(as_read), page.name
        # A placeholder re-rendered ("%1$d" for "%d") would be missing here. (html5lib reads a
        # few template pages' broken tags so as to hide some of their text: only what it finds
        # in the original is looked for.)
        assert _placeholders(page) - _placeholders(as_read) == Counter(), page.name
        checked += bool(_placeholders(page))
    assert checked > 10
