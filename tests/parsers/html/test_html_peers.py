"""Every HTML page of the peers corpus gives the units lxml's tree of the page holds under the
reader's rules: one per block element (its text and the text of the phrasing elements in it,
without nested blocks or other elements), one per description or keywords meta element of the
head, one per image with an alternative text.

Documented: texts are compared with runs of white space folded (the reader trims only the
first and last run of a block with codes); the pages are UTF-8, and lxml is given their text;
text before the first element of a page (a template's "{% extends %}") is the start of a
paragraph libxml2's push parser implies, which lxml's tree does not hold."""

import re
from collections import Counter

import lxml.html
from html_visible_text import BLOCKS, PHRASING
from lxml import etree

from pavix.parsers.html import HtmlExtractor

RAW = {"runtime_placeholders": False, "inline_placeholders": False}


def fold(text: str) -> str:
    return re.sub(r"\s+", " ", text).strip()


def block_text(element) -> str:
    parts = [element.text or ""]
    for child in element:
        if isinstance(child.tag, str) and child.tag.lower() in PHRASING:
            parts.append(block_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def expected_units(text: str) -> tuple[Counter, str]:
    """The units of lxml's tree, and the text before the page's first element."""
    parser = lxml.html.HTMLParser(huge_tree=True)
    root = lxml.html.document_fromstring(text, parser=parser)
    body = root.find("body")
    leading = fold(body.text or "") if body is not None else ""
    found = Counter()
    for element in root.iter(etree.Element):
        tag = element.tag.lower()
        if tag in BLOCKS:
            found[(f"html:{tag}", fold(block_text(element)))] += 1
        elif tag == "img":
            found[("html:img.alt", fold(element.get("alt") or ""))] += 1
        elif (
            tag == "meta" and element.getparent() is not None and element.getparent().tag == "head"
        ):
            name = (element.get("name") or "").lower()
            if name in ("description", "keywords"):
                found[(f"html:meta.{name}", fold(element.get("content") or ""))] += 1
    return Counter({key: n for key, n in found.items() if key[1]}), leading


def test_peers_pages_give_the_units_of_their_tree(corpus):
    from peer_files import peer_files

    pages = peer_files(corpus, "html")
    assert len(pages) > 40
    problems, agreed, implied_paragraphs = [], 0, 0
    for path in pages:
        units = list(HtmlExtractor(str(path)).extract(**RAW))
        got = Counter((unit_id.rsplit(":", 1)[0], fold(data.source)) for unit_id, data in units)
        expected, leading = expected_units(path.read_text(encoding="utf-8"))
        implied = [key for key in got - expected if key[0] == "html:p" and leading]
        if implied and implied[0][1].startswith(leading):
            got[implied[0]] -= 1
            implied_paragraphs += 1
        if +got != expected:
            problems.append((path.name, sorted(got - expected)[:3], sorted(expected - got)[:3]))
        else:
            agreed += 1
    assert problems == []
    assert agreed == len(pages) and implied_paragraphs < len(pages)
