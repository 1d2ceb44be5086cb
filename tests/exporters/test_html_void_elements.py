"""A void element of HTML5 (and each obsolete one browsers read so) is empty wherever it stands,
written with or without "/": the text after it stays in its block, is offered with it, and
the translated page shows all of it. Judged by html5lib: the visible text of the original is
the translated page's once the translation's mark is taken out, the page's elements and
attributes are the original's, and the words offered are those html5lib's blocks hold; on
each void element inside text, inside a link and inside a list item, through the export and
the regeneration (the real pages are test_html_real_pages_text.py's)."""

from __future__ import annotations

import re
from pathlib import Path

import html5lib
import pytest
from html_visible_text import html5lib_tree, visible_runs

import pavix

MARK = "[fr] "
TOKEN = re.compile(r"\{PAVIX_P\d+\}")

VOID = ["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source"]
VOID += ["track", "wbr", "keygen", "param", "basefont", "bgsound", "frame"]

# Each spelling browsers read as one empty element: "/" or not, attributes quoted or not (an
# unquoted value keeps its last character), an end tag they drop, the tag in capitals.
SPELLINGS = [
    "<{0}>",
    "<{0}/>",
    "<{0} />",
    '<{0} title="Mark">',
    "<{0} data-v=on>",
    "<{0}></{0}>",
    "<{1}>",
]

CONTEXTS = {
    "text": "<p>Hello {} world and more.</p><p>Next.</p>",
    "link": '<p>See <a href="/x">Hello {} world</a> and more.</p><p>Next.</p>',
    "list item": "<ul><li>Hello {} world and more.</li><li>Next.</li></ul>",
}


def _page(context: str, element: str, spelling: str) -> str:
    block = CONTEXTS[context].format(spelling.format(element, element.upper()))
    return f"<!DOCTYPE html><html><body>{block}</body></html>"


def _translate(tmp_path: Path, page: Path, road: str) -> pavix.parse.BaseStructure:
    output = tmp_path / "page.fr.html"
    document = pavix.parse.html(page, "en", "fr", progress=False)
    for unit in document.data.values():
        unit.target = MARK + unit.source
    if road == "export":
        pavix.parse.write.html(document, output, page)
    else:
        pavix.parse.write.regen.html(document, page, output)
    return document


def _elements(root) -> list[tuple]:
    """The body's elements in document order, with their attributes. An empty paragraph is
    left out: html5lib makes one of the "</p>" after a rule that ended the paragraph, libxml2
    none, and neither shows anything."""
    body = root.find("body")
    return [
        (element.tag, sorted(element.attrib.items()))
        for element in body.iter()
        if element.tag != "p" or element.text or len(element)
    ]


def _words(texts) -> list[str]:
    return sorted(" ".join(TOKEN.sub(" ", text) for text in texts).split())


@pytest.mark.parametrize("road", ["export", "regeneration"])
@pytest.mark.parametrize("context", CONTEXTS)
@pytest.mark.parametrize("element", VOID)
def test_void_element_keeps_the_rest_of_its_block(tmp_path, element, context, road):
    page = tmp_path / "page.html"
    for spelling in SPELLINGS:
        page.write_text(_page(context, element, spelling), encoding="utf-8")
        document = _translate(tmp_path, page, road)
        original = html5lib_tree(page.read_bytes(), "utf-8")
        written = html5lib_tree((tmp_path / "page.fr.html").read_bytes())
        case = (spelling, page.read_text())
        assert visible_runs(written, mark=MARK) == visible_runs(original), case
        assert _elements(written) == _elements(original), case
        if (element, context) != ("hr", "link"):
            # A rule ends the paragraph even inside a link, where browsers put the link's
            # last words and the rest after it; the reader keeps it a token of its block:
            # every word is offered and shown, in the paragraph's order.
            sources = [unit.source for unit in document.data.values()]
            assert _words(sources) == _words(visible_runs(original, offered=True)), case


def test_columns_stay_in_their_table_and_a_stray_one_leaves_its_paragraph_whole(tmp_path):
    page = tmp_path / "page.html"
    page.write_text(
        "<!DOCTYPE html><html><body><table><colgroup><col span=2><col></colgroup>"
        "<tr><td>Name</td><td>Value</td><td>Note</td></tr></table>"
        "<p>After <col> the table.</p></body></html>",
        encoding="utf-8",
    )
    document = _translate(tmp_path, page, "export")
    original = html5lib_tree(page.read_bytes(), "utf-8")
    written = html5lib_tree((tmp_path / "page.fr.html").read_bytes())
    assert [element[0] for element in _elements(original)].count("col") == 2
    assert _elements(written) == _elements(original)
    assert visible_runs(written, mark=MARK) == visible_runs(original)
    assert [unit.source for unit in document.data.values()][-1] == "After  the table."


# Void elements standing outside any block, where the page's writer closes what it opened.
OUTSIDE_BLOCKS = {
    "head": '<meta name="a" content="b"><link rel="icon" href="x.png"><base href="/">',
    "division": '<div>Lead<br>in<hr><input type="text"><img src="x.png"></div>',
    "body": '<br><embed src="x.swf"><wbr><area href="/a">',
    "media": '<video><source src="x.webm"><track src="x.vtt"></video>',
}


@pytest.mark.parametrize("road", ["export", "regeneration"])
@pytest.mark.parametrize("where", OUTSIDE_BLOCKS)
def test_a_void_element_outside_a_block_gets_no_end_tag(tmp_path, where, road):
    # Browsers read a stray "</br>" as one more line break and drop the others; html5lib
    # names each as an unexpected end tag. The written page has none the original lacks.
    markup = OUTSIDE_BLOCKS[where]
    head, body = (markup, "") if where == "head" else ("", markup)
    page = tmp_path / "page.html"
    page.write_text(
        f"<!DOCTYPE html><html><head>{head}</head><body>{body}<p>Text.</p></body></html>",
        encoding="utf-8",
    )
    _translate(tmp_path, page, road)

    def end_tag_errors(path):
        parser = html5lib.HTMLParser(strict=False)
        parser.parse(path.read_bytes())
        return [error for error in parser.errors if "end-tag" in error[1]]

    assert end_tag_errors(page) == []
    assert end_tag_errors(tmp_path / "page.fr.html") == []
    original = html5lib_tree(page.read_bytes(), "utf-8")
    written = html5lib_tree((tmp_path / "page.fr.html").read_bytes())
    assert _elements(written) == _elements(original)
