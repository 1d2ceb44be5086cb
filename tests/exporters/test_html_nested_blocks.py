"""A block whose text runs around elements that are not inline (a nested paragraph, a list, a
division of code, a table) holds a token where each such element, or run of them with white
space only between, stands: its translation is written run by run, each on its side of the
element, so the written page reads in the original's order. Judged by html5lib's visible text
of the written page; a translation that leaves such a token out or moves it past another is
refused, naming the page and the unit."""

from __future__ import annotations

import re
from pathlib import Path

import html5lib
import pytest
from corpus_lookup import corpus_dir

import pavix

TOKEN = re.compile(r"(\{PAVIX_P\d+\})")
INVISIBLE = {"head", "script", "style", "template", "title"}


def _upper(text: str) -> str:
    """The translation the tests write: every run of text upper-cased, the tokens kept."""
    return "".join(part if TOKEN.fullmatch(part) else part.upper() for part in TOKEN.split(text))


def _tree(data: bytes):
    # A page that declares no encoding and is UTF-8 is read as UTF-8, as the reader reads it.
    try:
        data.decode("utf-8")
        encoding = "utf-8"
    except UnicodeDecodeError:
        encoding = None
    return html5lib.parse(
        data, treebuilder="etree", namespaceHTMLElements=False, transport_encoding=encoding
    )


def _visible_runs(data: bytes) -> list[str]:
    """The page's visible text runs in document order, white space folded."""
    runs: list[str] = []

    def walk(element):
        tag = element.tag.lower() if isinstance(element.tag, str) else ""
        if tag not in INVISIBLE:
            if isinstance(element.tag, str) and element.text:
                runs.append(element.text)
            for child in element:
                walk(child)
        if element.tail:
            runs.append(element.tail)

    walk(_tree(data))
    return [" ".join(run.split()) for run in runs if run.split()]


def _translate(page: Path, output: Path, change=_upper, write=None) -> pavix.parse.BaseStructure:
    document = pavix.parse.html(page, "en", "de")
    for unit in document.data.values():
        unit.target = change(unit.source)
    (write or pavix.parse.write.html)(document, output, page)
    return document


# Each page: its body, the units the translator is offered, and the visible text runs of the
# translated page (every unit upper-cased), in document order.
PAGES = [
    pytest.param(
        "<ul><li>add these lines to the header<br><div><code>#include x</code></div>"
        "and these lines near main:<br><div><code>setlocale</code></div></li></ul>",
        ["add these lines to the header{PAVIX_P1}{PAVIX_P2}and these lines near main:{PAVIX_P3}"],
        ["ADD THESE LINES TO THE HEADER", "#include x", "AND THESE LINES NEAR MAIN:", "setlocale"],
        id="code-between-two-sentences",
    ),
    pytest.param(
        "<table><tr><td>Intro <p>Para</p> tail <div>box</div> more</td></tr></table>",
        ["Intro {PAVIX_P1} tail {PAVIX_P2} more", "Para"],
        ["INTRO", "PARA", "TAIL", "box", "MORE"],
        id="nested-block-and-division",
    ),
    pytest.param(
        "<ul><li>Item <ul><li>Sub</li></ul> item tail</li></ul>",
        ["Item {PAVIX_P1} item tail", "Sub"],
        ["ITEM", "SUB", "ITEM TAIL"],
        id="nested-list",
    ),
    pytest.param(
        "<ul><li>Before <p>one</p>\n<p>two</p> after</li></ul>",
        ["Before {PAVIX_P1} after", "one", "two"],
        ["BEFORE", "ONE", "TWO", "AFTER"],
        id="run-of-blocks-one-token",
    ),
    pytest.param(
        "<p>See <a href='x'>the <span><div>box</div></span> link</a> now</p>",
        ["See {PAVIX_P1}the {PAVIX_P2}{PAVIX_P3}{PAVIX_P4} link{PAVIX_P5} now"],
        ["SEE", "THE", "box", "LINK", "NOW"],
        id="inside-inline-elements",
    ),
    pytest.param(
        "<ul><li>a <div>x</div><!-- note --> b</li></ul>",
        ["a {PAVIX_P1} b"],
        ["A", "x", "B"],
        id="comment-beside",
    ),
    pytest.param(
        "<dl><dd>Head<table><tr><td>cell</td></tr></table>tail</dd></dl>",
        ["Head{PAVIX_P1}tail", "cell"],
        ["HEAD", "CELL", "TAIL"],
        id="table-in-text-only-block",
    ),
    pytest.param(
        "<ul><li><div>lead</div> text <div>trail</div></li></ul>",
        ["text"],
        ["lead", "TEXT", "trail"],
        id="leading-and-trailing-no-token",
    ),
]


@pytest.mark.parametrize(("body", "offered", "visible"), PAGES)
@pytest.mark.parametrize("road", ["export", "regeneration"])
def test_text_keeps_its_side_of_nested_elements(tmp_path, body, offered, visible, road):
    page, output = tmp_path / "page.html", tmp_path / "page.de.html"
    page.write_text(f"<html><body>{body}</body></html>", encoding="utf-8")
    write = pavix.parse.write.html
    if road == "regeneration":

        def write(document, output, page):
            pavix.parse.write.regen.html(document, page, output)

    document = _translate(page, output, write=write)
    assert [unit.source for unit in document.data.values()] == offered
    assert _visible_runs(output.read_bytes()) == visible


def test_white_space_between_a_run_of_nested_blocks_stays_between_them(tmp_path):
    page, output = tmp_path / "page.html", tmp_path / "page.de.html"
    page.write_text(
        "<html><body><ul><li>Before <p>one</p>\n\n<p>two</p> after</li></ul></body></html>",
        encoding="utf-8",
    )
    _translate(page, output)
    first, second = (element for element in _tree(output.read_bytes()).iter("p"))
    assert (first.text, first.tail, second.text, second.tail) == ("ONE", "\n\n", "TWO", " AFTER")


def _whole_text(data: bytes) -> str:
    return "".join("".join(_visible_runs(data)).split()).casefold()


def _real_pages() -> list[Path]:
    pages = sorted(Path("/usr/share/doc/gettext").glob("*.html"))
    try:
        pages += sorted((corpus_dir() / "peers" / "html").rglob("*.html"))
    except FileNotFoundError:
        pass
    return pages


def test_real_pages_are_there():
    names = {page.name for page in _real_pages()}
    # gettext-doc (scripts/apt-packages.txt): its FAQ and tutorial have code between sentences.
    assert {"FAQ.html", "tutorial.html"} <= names and len(names) > 60


@pytest.mark.parametrize("page", _real_pages(), ids=lambda page: page.name)
def test_real_pages_read_in_their_order(tmp_path, page):
    output = tmp_path / "page.de.html"
    _translate(page, output)
    source, written = page.read_bytes(), output.read_bytes()
    # The same text in the same order, the translated runs upper-cased.
    assert _whole_text(written) == _whole_text(source)


def test_the_faq_keeps_the_header_lines_before_main(tmp_path):
    output = tmp_path / "FAQ.de.html"
    _translate(Path("/usr/share/doc/gettext/FAQ.html"), output)
    runs = _visible_runs(output.read_bytes())
    header = next(
        at for at, run in enumerate(runs) if run.endswith("ADD THESE LINES TO THE HEADER")
    )
    assert runs[header + 1 : header + 4] == [
        "#include <locale.h>",
        '#include "gettext.h"',
        "AND THESE LINES NEAR THE BEGINNING OF THE MAIN() FUNCTION:",
    ]


@pytest.mark.parametrize(
    "change",
    [
        lambda text: "MORE {PAVIX_P2} TAIL {PAVIX_P1} INTRO",
        lambda text: "NO TOKENS AT ALL",
        lambda text: text.replace("{PAVIX_P2}", ""),
    ],
    ids=["swapped", "none", "one-left-out"],
)
def test_a_translation_that_moves_a_nested_element_is_refused(tmp_path, change):
    page, output = tmp_path / "page.html", tmp_path / "page.de.html"
    page.write_text(
        "<html><body><ul><li>Intro <p>Para</p> tail <div>box</div> more</li></ul></body></html>",
        encoding="utf-8",
    )
    output.write_bytes(b"the old page")
    document = pavix.parse.html(page, "en", "de")
    document.data["html:li:0"].target = change(document.data["html:li:0"].source)
    with pytest.raises(ValueError) as raised:
        pavix.parse.write.html(document, output, page)
    told = str(raised.value) + " ".join(getattr(raised.value, "__notes__", []))
    assert str(page) in told and "html:li:0" in told
    assert output.read_bytes() == b"the old page"
