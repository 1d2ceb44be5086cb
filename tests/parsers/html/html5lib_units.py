"""The units a page holds under the reader's rules, found in html5lib's tree of the page.

html5lib reads the page as browsers do: encoding sniffing (a declaration met late included),
tokenizer recovery and tree building. One difference is allowed for: a page that declares no
encoding and is valid UTF-8 is read as UTF-8 by the reader, and by html5lib only when it may
guess (chardet); html5lib is told UTF-8 for such a page."""

from collections import Counter

import html5lib
from test_html_peers import BLOCKS, block_text, fold


def html5lib_tree(data: bytes):
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    root = parser.parse(data, useChardet=False)
    if parser.documentEncoding == "windows-1252" and not data.isascii():
        try:
            data.decode("utf-8")
        except UnicodeDecodeError:
            return root
        root = parser.parse(data, transport_encoding="utf-8")
    return root


def local_name(element) -> str:
    """The tag without its namespace: an svg `title` is a title too."""
    return element.tag.rsplit("}", 1)[-1].lower() if isinstance(element.tag, str) else ""


def html5lib_units(data: bytes) -> Counter:
    """(key, text with white space runs folded) of every unit html5lib's tree holds."""
    root = html5lib_tree(data)
    parents = {child: parent for parent in root.iter() for child in parent}
    found = Counter()
    for element in root.iter():
        tag = local_name(element)
        if tag in BLOCKS:
            found[(f"html:{tag}", fold(block_text(element)))] += 1
        elif tag == "img":
            found[("html:img.alt", fold(element.get("alt") or ""))] += 1
        elif tag == "meta" and local_name(parents.get(element, element)) == "head":
            name = (element.get("name") or "").lower()
            if name in ("description", "keywords"):
                found[(f"html:meta.{name}", fold(element.get("content") or ""))] += 1
    return Counter({key: n for key, n in found.items() if key[1]})


def units_of(pairs) -> Counter:
    """The same (key, folded text) of the reader's (unit id, Data) pairs."""
    return Counter((unit_id.rsplit(":", 1)[0], fold(data.source)) for unit_id, data in pairs)
