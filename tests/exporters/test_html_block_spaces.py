"""The white space of a block with inline elements, through the README's idiom: only the
block's outer edges are trimmed, and the space between an image, a line break or a closed
element and the text beside it is written back where it stood. Judged by html5lib's reading
of the written page."""

import html5lib
import pytest

import pavix

# (block, its content in the page written with the idiom, as `_content` spells it, its edges
# stripped)
BLOCKS = {
    "image, then a space": ('<p><img src="x.png"> Coffee</p>', "[fr] <img> Coffee"),
    "a space, then an image": ('<p>Coffee <img src="x.png"></p>', "[fr] Coffee <img>"),
    "spaces around an inner image": (
        '<p>Hot <img src="x.png"> coffee</p>',
        "[fr] Hot <img> coffee",
    ),
    "edges outside the images trimmed": (
        '<p>\n  <img src="x.png"> Coffee <img src="y.png">\n</p>',
        "[fr] <img> Coffee <img>",
    ),
    "line break, then a space": ("<p>One<br> two</p>", "[fr] One<br> two"),
    "closed element, then a space": ("<p><b>Bold</b> text</p>", "[fr] <strong>Bold</strong> text"),
    "a space, then an element": ("<p>Text <i>italic</i></p>", "[fr] Text <em>italic</em>"),
    "edge inside a leading element trimmed": (
        '<p><a href="#"> Link</a> text </p>',
        '[fr] <a href="#">Link</a> text',
    ),
}


def _content(element) -> str:
    """The element's content: text as it stands, child elements as tags (an empty one as its
    start tag alone), their attributes but `src` kept."""
    out = [element.text or ""]
    for child in element:
        attributes = "".join(
            f' {name}="{value}"' for name, value in child.attrib.items() if name != "src"
        )
        inner = _content(child)
        out.append(f"<{child.tag}{attributes}>")
        if inner or child.tag not in ("img", "br"):
            out.append(f"{inner}</{child.tag}>")
        out.append(child.tail or "")
    return "".join(out)


def _blocks(path) -> list[str]:
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    root = parser.parse(path.read_bytes())
    # The page's own white space at the block's edges stays outside the translation.
    return [_content(paragraph).strip() for paragraph in root.iter("p")]


@pytest.mark.parametrize("shape", BLOCKS)
def test_spaces_beside_inline_elements_are_written_back(tmp_path, shape):
    block, expected = BLOCKS[shape]
    page, output = tmp_path / "page.html", tmp_path / "page.fr.html"
    page.write_text(f"<!DOCTYPE html><html><body>{block}</body></html>", encoding="utf-8")
    document = pavix.parse.html(str(page), "en", "fr")
    for unit in document.data.values():
        unit.target = "[fr] " + unit.source
    pavix.parse.write.html(document, str(output), str(page))
    assert _blocks(output) == [expected]
