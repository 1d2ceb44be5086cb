"""What a translated HTML block holds besides its text, through the README's idiom: the
comments, server-side includes and processing instructions inside it, and the spaces between
its text and its inline elements, empty or not, at its start, middle and end. html5lib reads
the page and the written page; each block must read the same apart from the translated text
(and the README's b and i written as strong and em): only the block's outer edges may lose
white space. A comment between two texts, where no code of the unit marks its place, is kept
before the next code, or at the end of the translation. Every page of the corpus keeps all its
comments."""

from pathlib import Path

import html5lib
import pytest
from peer_files import peer_files

import pavix

MARK = "[fr] "
# The README's words: inline b and i are written as strong and em.
RENAMED = {"b": "strong", "i": "em"}

# (block, the block the written page must read as, when it is not the block itself)
BLOCKS = {
    # comments, server-side includes, processing instructions
    "comment before a code": (
        "<p>Replace <!-- note --><code>printf</code> by <code>puts</code>.</p>",
        None,
    ),
    "comment after a code, spaces around": (
        "<p><code>printf</code> <!-- note --> prints a line.</p>",
        None,
    ),
    "comment inside an element": ("<p>Use <b>bold <!-- why --> </b> words.</p>", None),
    "comment at the start": ('<p><!-- lead --> Read <a href="/x">this</a>.</p>', None),
    "comment at the end, after a space": ('<p>Read <a href="/x">this</a>. <!-- end --></p>', None),
    "include inside a sentence": (
        '<p>See <!--#include virtual="/note.html" --> <a href="/a">the note</a>.</p>',
        None,
    ),
    "echo at the end of a plain block": (
        '<p>Last changed: <!--#echo var="LAST_MODIFIED" --></p>',
        None,
    ),
    "comment in a nested block": (
        "<li>Outer <b>x</b><ul><li>Inner <!-- c --><b>y</b></li></ul></li>",
        None,
    ),
    "comments around a plain block": ("<p><!-- lead --> Plain text. <!-- end --></p>", None),
    "instruction inside an element": ("<p>Hello <b><?php echo $name ?></b>, welcome.</p>", None),
    "comment between texts, a code after": (
        "<p>Hello <!-- x --> world, <b>friend</b>.</p>",
        "<p>Hello  world, <!-- x --><b>friend</b>.</p>",
    ),
    "comment between texts, no code": (
        "<p>One <!-- x --> two.</p>",
        "<p>One  two. <!-- x --></p>",
    ),
    # empty inline elements
    "empty element, then a space": ('<p><span class="icon"></span> Settings</p>', None),
    "icon font element, then a space": ('<p><i class="fa fa-cog"></i> Settings</p>', None),
    "empty anchor, then a space": ('<p><a name="top"></a> Writing a catalogue</p>', None),
    "empty element in the middle": ('<p>Open <span class="icon"></span> Settings</p>', None),
    "a space, then an empty element": ('<p>Settings <span class="icon"></span></p>', None),
    "empty elements at both edges, page white space": (
        '<li>\n  <span class="a"></span> Settings <span class="b"></span>\n</li>',
        None,
    ),
    # inline elements with text
    "element at the start, then a space": ("<p><b>Note:</b> read this.</p>", None),
    "element in the middle": ("<p>Hot <b>black</b> coffee</p>", None),
    "a space, then an element at the end": ('<p>Read <a href="/x">this</a></p>', None),
    "edges inside the edge elements trimmed": (
        '<p><a href="#"> Link</a> text <b>end </b></p>',
        '<p><a href="#">Link</a> text <b>end</b></p>',
    ),
}


def _tokens(block) -> list[tuple]:
    """The block as html5lib reads it: texts (adjacent ones joined), element starts with
    their attributes, element ends and comments, in document order, the README's renaming
    applied; white space at the block's outer edges left out."""
    tokens: list[tuple] = []

    def text(value):
        if not value:
            return
        if tokens and tokens[-1][0] == "text":
            tokens[-1] = ("text", tokens[-1][1] + value)
        else:
            tokens.append(("text", value))

    def walk(element):
        text(element.text)
        for child in element:
            if callable(child.tag):
                tokens.append(("comment", child.text))
            else:
                name = RENAMED.get(child.tag, child.tag)
                tokens.append(("start", name, sorted(child.attrib.items())))
                walk(child)
                tokens.append(("end", name))
            text(child.tail)

    walk(block)
    if tokens and tokens[0][0] == "text":
        tokens[0] = ("text", tokens[0][1].lstrip())
    if tokens and tokens[-1][0] == "text":
        tokens[-1] = ("text", tokens[-1][1].rstrip())
    return [token for token in tokens if token != ("text", "")]


def _without_mark(blocks: list) -> list:
    """The blocks with the translation's mark taken out of their texts."""
    unmarked = []
    for tokens in blocks:
        kept = []
        for token in tokens:
            if token[0] == "text":
                token = ("text", token[1].replace(MARK, ""))
                if kept and kept[-1][0] == "text":
                    token = ("text", kept.pop()[1] + token[1])
            kept.append(token)
        unmarked.append([token for token in kept if token != ("text", "")])
    return unmarked


def _page(block: str) -> bytes:
    tag = "ul" if block.startswith("<li") else "div"
    return f"<!DOCTYPE html><html><body><{tag}>{block}</{tag}></body></html>".encode()


def _translated(tmp_path, block: str, translate) -> bytes:
    page, output = tmp_path / "page.html", tmp_path / "page.fr.html"
    page.write_bytes(_page(block))
    document = pavix.parse.html(str(page), "en", "fr")
    for unit in document.data.values():
        unit.target = translate(unit.source)
    pavix.parse.write.html(document, str(output), str(page))
    return output.read_bytes()


def _inner(data: bytes) -> list:
    """The blocks inside the page's one container element."""
    root = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
    [container] = list(root.find("body"))
    return [_tokens(block) for block in container]


@pytest.mark.parametrize("shape", BLOCKS)
def test_translated_block_reads_as_the_original(tmp_path, shape):
    block, expected = BLOCKS[shape]
    written = _translated(tmp_path, block, lambda source: MARK + source)
    assert MARK.encode() in written
    assert _without_mark(_inner(written)) == _inner(_page(expected or block))


def test_translation_equal_to_the_source_leaves_the_block_as_it_stands(tmp_path):
    # The comment between texts stays where it stood: nothing of the block is rewritten.
    block = "<p>Hello <!-- x --> world, <b>friend</b>. <!-- end --></p>"
    written = _translated(tmp_path, block, lambda source: source)
    assert _inner(written) == _inner(_page(block))


def test_translation_without_the_codes_keeps_the_comments_at_its_end(tmp_path):
    block = "<p>Replace <!-- note --><code>printf</code>.<!-- end --></p>"
    written = _translated(tmp_path, block, lambda source: "Remplacez printf.")
    assert _inner(written) == [
        [("text", "Remplacez printf."), ("comment", " note "), ("comment", " end ")]
    ]


def test_blocks_that_waited_on_disk_keep_their_comments(tmp_path):
    # One block around thousands of paragraphs: their units wait for it to end, past what
    # memory holds, so most of them come back from the spool file, with their comments.
    paragraphs = "".join(f"<p>Para {i} <!-- n{i} --><b>x</b>.</p>" for i in range(12000))
    block = f"<blockquote>{paragraphs}</blockquote>"
    written = _translated(tmp_path, block, lambda source: MARK + source)
    assert _without_mark(_inner(written)) == _inner(_page(block))


def _comments(data: bytes) -> list[str]:
    root = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
    return [node.text for node in root.iter() if callable(node.tag)]


# gettext's own manual pages: tutorial.html holds comments inside translated paragraphs.
GETTEXT_PAGES = sorted(Path("/usr/share/doc/gettext").rglob("*.html"))


def test_every_corpus_page_keeps_its_comments(corpus, tmp_path):
    pages = peer_files(corpus, "html") + GETTEXT_PAGES
    assert any(page.name == "tutorial.html" for page in pages)
    output = tmp_path / "page.html"
    for page in pages:
        document = pavix.parse.html(str(page), "en", "fr", progress=False)
        for number, unit in enumerate(document.data.values()):
            unit.target = f"[{number}] {unit.source}"
        pavix.parse.write.html(document, str(output), str(page))
        assert len(_comments(output.read_bytes())) == len(_comments(page.read_bytes())), page
