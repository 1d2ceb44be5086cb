"""Documentation pages shipped by a Debian package, checked against html5lib's reading."""

import glob
import re

import html5lib
import pytest
from page_reading import read_page

from pavix.parsers.html import HtmlExtractor

PAGES = sorted(glob.glob("/usr/share/doc/libxml2-doc/html/*.html"))


def squeezed(text):
    return re.sub(r"\s+", "", text)


def page_text_and_attributes(path):
    """The page's text without white space, and its attribute values, as html5lib reads them."""
    with open(path, "rb") as handle:
        tree = html5lib.parse(handle, treebuilder="etree", namespaceHTMLElements=False)
    attributes = {value.strip() for element in tree.iter() for value in element.attrib.values()}
    return squeezed("".join(tree.itertext())), attributes


def find_words(page, source, start):
    """Where the first word of `source` stands when all its words follow in order from `start`."""
    words = source.split()
    first = page.find(words[0], start)
    while first >= 0:
        at = first + len(words[0])
        for word in words[1:]:
            at = page.find(word, at)
            if at < 0:
                return -1
            at += len(word)
        return first
    return -1


def test_the_doc_package_is_installed():
    assert len(PAGES) > 20


@pytest.mark.parametrize("path", PAGES, ids=lambda p: p.rsplit("/", 1)[-1])
def test_every_source_text_is_in_the_page_in_order(path):
    pairs = list(HtmlExtractor(path)._extract())
    assert pairs, path
    page, attributes = page_text_and_attributes(path)
    for unit_id, data in pairs:
        if unit_id.startswith(("html:img.alt:", "html:meta.")):
            assert data.source in attributes
            continue
        # The words of a unit stand in the page in the unit's order (an outer block's own
        # text may run on after the blocks nested in it, so units are not compared).
        assert find_words(page, data.source, 0) >= 0, (unit_id, data.source)


@pytest.mark.parametrize("path", PAGES[:6], ids=lambda p: p.rsplit("/", 1)[-1])
def test_real_pages_read_the_same_one_byte_at_a_time(path):
    with open(path, "rb") as handle:
        data = handle.read()
    assert read_page(data, step=1)[0] == list(HtmlExtractor(path)._extract())
