"""A read that leaves text a browser shows unoffered says so: one WARNING of the "pavix" logger
naming the page, how many characters (white space folded, as a browser shows them) and in how
many runs. The units stay what they are. Judged by html5lib: the count is that of the text
its tree shows outside the README's blocks and the inline elements in them, on a table of
pages and on every reading road; writing the page says nothing. The units themselves are
those the reader always gave (tests/parsers/html/test_html_peers.py)."""

from __future__ import annotations

import asyncio
import io
import re

import pytest
from html_visible_text import html5lib_tree, unoffered_count

import pavix
from pavix.parsers.html import HtmlExtractor

SAID = "HTML page {!r}: {} characters of visible text in {} runs are not offered for translation"
COUNT = re.compile(r": (\d+) characters of visible text in (\d+) runs ")

# (body, whether anything is left out)
PAGES = {
    "text directly in the body": ("Loose text<p>Para</p>tail <b>bold</b>", True),
    "a division, inline elements in it": ("<div>In a division <b>bold</b> too</div>", True),
    "after a list that closed the paragraph": (
        "<p>Intro<ul><li>item</li></ul>after the list</p>",
        True,
    ),
    "a preformatted block in a list item": (
        "<ul><li>Run <pre>make\n  install</pre> now</li></ul>",
        True,
    ),
    "a division in a list item's link": (
        "<ul><li>See <a href=x>the <div>box</div> link</a></li></ul>",
        True,
    ),
    "text in a table, outside its cells": ("<table>stray<tr><td>cell</td></tr></table>", True),
    "white space folded, references joined": ("<div>  Tom &amp;\n\t Jerry  </div>", True),
    "characters, not bytes": ("<section>Grüße, 日本語</section><p>x</p>", True),
    "a comment parts two runs": ("<div>one<!-- c -->two</div>", True),
    "a button and a summary": (
        "<button>Press</button><details><summary>More</summary></details>",
        True,
    ),
    "hidden text": (
        "<script>var x</script><style>p {}</style><noscript>Enable it</noscript>"
        "<template>t</template><iframe>frame</iframe><p>shown</p>",
        False,
    ),
    "every shown text offered": (
        "<h1>Title</h1><p>Hello <b>world</b> <span>and <em>more</em></span></p>"
        "<ul><li>Item <a href=x>link</a></li></ul><table><tr><td>cell</td></tr></table>",
        False,
    ),
}


def _page(body: str) -> bytes:
    return f"<!DOCTYPE html><html><head><title>T</title></head><body>{body}</body></html>".encode()


@pytest.mark.parametrize("shape", PAGES)
def test_the_read_says_how_much_shown_text_it_leaves_out(tmp_path, pavix_warnings, shape):
    body, leaves_out = PAGES[shape]
    page = tmp_path / "page.html"
    page.write_bytes(_page(body))
    characters, runs = unoffered_count(html5lib_tree(page.read_bytes(), "utf-8"))
    assert (runs > 0) == leaves_out
    pavix.parse.html(page, progress=False)
    said = pavix_warnings()
    if not leaves_out:
        assert said == []
        return
    assert len(said) == 1 and said[0].startswith(SAID.format(str(page), characters, runs))


def _read_stream(path):
    return list(pavix.stream.html(path).items)


async def _read_async(path):
    return [pair async for pair in pavix.parse.async_.html(path)]


ROADS = {
    "parse": lambda path: pavix.parse.html(path, progress=False),
    "parse with a bar": lambda path: pavix.parse.html(path),
    "Pavix.parse": lambda path: pavix.Pavix.parse(path),
    "stream": _read_stream,
    "async": lambda path: asyncio.run(_read_async(path)),
    "extractor": lambda path: list(HtmlExtractor(str(path)).extract()),
    "raw pairs": lambda path: list(HtmlExtractor(str(path))._extract()),
}


@pytest.mark.parametrize("road", ROADS)
def test_every_reading_road_says_it_once(tmp_path, pavix_warnings, road):
    page = tmp_path / "guide.html"
    page.write_bytes(_page("<div>Loose <b>words</b></div><p>Offered</p>"))
    characters, runs = unoffered_count(html5lib_tree(page.read_bytes()))
    ROADS[road](page)
    said = pavix_warnings()
    assert len(said) == 1 and said[0].startswith(SAID.format(str(page), characters, runs))


def test_a_page_read_from_a_stream_is_named_so(pavix_warnings):
    list(HtmlExtractor(io.BytesIO(_page("<div>Loose</div>"))).extract())
    said = pavix_warnings()
    assert len(said) == 1 and said[0].startswith(SAID.format("<stream>", 5, 1))


def test_a_page_read_again_in_its_declared_encoding_counts_its_text_once(tmp_path, pavix_warnings):
    # The declaration comes after the bytes the encoding is guessed from: the page is read
    # again from its start, and the text before it is counted once.
    page = tmp_path / "late.html"
    body = "<div>Before</div><!--" + "x" * 1100 + '--><meta charset="windows-1251"><div>After</div>'
    page.write_bytes(_page(body))
    characters, runs = unoffered_count(html5lib_tree(page.read_bytes()))
    assert (characters, runs) == (11, 2)
    pavix.parse.html(page, progress=False)
    assert [COUNT.search(message).groups() for message in pavix_warnings()] == [("11", "2")]


def test_writing_the_page_says_nothing(tmp_path, pavix_warnings, caplog):
    page, output = tmp_path / "page.html", tmp_path / "page.fr.html"
    page.write_bytes(_page("<div>Loose</div><p>Offered</p>"))
    document = pavix.parse.html(page, "en", "fr", progress=False)
    assert len(pavix_warnings()) == 1
    for unit in document.data.values():
        unit.target = "[fr] " + unit.source
    caplog.clear()
    pavix.parse.write.html(document, output, page)
    pavix.parse.write.regen.html(document, page, tmp_path / "regenerated.html")
    assert pavix_warnings() == []
