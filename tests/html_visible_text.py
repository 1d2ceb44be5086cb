"""What a browser shows of a page, as html5lib reads it: its visible text runs, and the runs
the HTML reader offers no unit for under the README's rules (a block's text and the text of the
inline elements inside it, all the way down, is offered; any other shown text is not).

A run is one text node of html5lib's tree (an element's text, or the tail after a child);
runs with nothing but white space are left out, and each run's white space is folded to one
space and trimmed, as a browser shows it."""

from __future__ import annotations

import html5lib

# The README's blocks and inline (phrasing) elements of the HTML reader.
BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "dt", "dd", "caption"}
BLOCKS |= {"figcaption", "blockquote", "label", "option", "title"}
PHRASING = {"b", "i", "em", "strong", "a", "span", "u", "s", "small", "mark", "code", "sub"}
PHRASING |= {"sup", "abbr", "q", "cite", "dfn", "kbd", "samp", "var", "br", "img", "wbr"}
PHRASING |= {"acronym", "bdi", "bdo", "big", "data", "del", "font", "ins", "nobr", "rb", "rp"}
PHRASING |= {"rt", "rtc", "ruby", "strike", "time", "tt"}
# Elements whose text a browser does not show in the page.
HIDDEN = {"head", "title", "script", "style", "template", "noscript", "noframes", "noembed"}
HIDDEN |= {"iframe"}


def html5lib_tree(data: bytes, encoding: str | None = None):
    """The page's tree; `encoding` as the transport's, else html5lib's own detection without
    guessing (a declaration, else windows-1252)."""
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    return parser.parse(data, useChardet=False, transport_encoding=encoding)


def _name(element) -> str:
    """The tag without its namespace, lower-cased; empty for a comment."""
    return element.tag.rsplit("}", 1)[-1].lower() if isinstance(element.tag, str) else ""


def folded(text: str) -> str:
    return " ".join(text.split())


def visible_runs(root, offered: bool | None = None, mark: str = "") -> list[str]:
    """The visible runs of a tree in document order, folded: all of them, or only those the
    reader offers (`offered` true) or leaves out (false); `mark` (a translation's) taken out
    of each first."""
    runs: list[str] = []

    def take(text, is_offered):
        text = (text or "").replace(mark, "") if mark else text
        if text and text.split() and offered in (None, is_offered):
            runs.append(folded(text))

    def walk(element, is_offered):
        name = _name(element)
        if name in HIDDEN:
            return
        if isinstance(element.tag, str):
            # A comment's text is no run; the text after it is its parent's.
            is_offered = name in BLOCKS or (is_offered and name in PHRASING)
            take(element.text, is_offered)
        for child in element:
            walk(child, is_offered)
            take(child.tail, is_offered)

    walk(root, False)
    return runs


def unoffered_count(root) -> tuple[int, int]:
    """(characters, runs) of the visible text the reader leaves out."""
    runs = visible_runs(root, offered=False)
    return sum(len(run) for run in runs), len(runs)
