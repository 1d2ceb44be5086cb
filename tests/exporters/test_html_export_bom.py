"""A page that starts with a byte-order mark (UTF-8, UTF-16 LE or BE) exports and regenerates
like any other: both passes over the page skip the mark, so they number the same elements.
The written page is judged by html5lib against the original."""

import html5lib
import pytest

import pavix.parse
import pavix.parse.write as write
import pavix.parse.write.regen as regen

MARKS = [("utf-8", b"\xef\xbb\xbf"), ("utf-16-le", b"\xff\xfe"), ("utf-16-be", b"\xfe\xff")]
PAGES = {
    "with-title": "<html><head><title>Café</title></head><body><h1>Été</h1><p>Première</p></body>"
    "</html>",
    "without-title": "<html><body><h1>Été</h1><p>Première</p></body></html>",
}
TEXTS = ("title", "h1", "p")


def texts(data: bytes) -> list[str]:
    root = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
    return ["".join(element.itertext()) for element in root.iter() if element.tag in TEXTS]


@pytest.mark.parametrize("road", ["export", "regen"])
@pytest.mark.parametrize("page", sorted(PAGES))
@pytest.mark.parametrize("encoding, mark", MARKS, ids=[encoding for encoding, _ in MARKS])
def test_page_with_a_byte_order_mark_is_translated(tmp_path, encoding, mark, page, road):
    source = tmp_path / "page.html"
    source.write_bytes(mark + PAGES[page].encode(encoding))
    document = pavix.parse.html(str(source), "fr", "de")
    for unit in document.data.values():
        unit.target = f"«{unit.source}»"
    out = tmp_path / "out.html"
    if road == "export":
        write.html(document, str(out), str(source))
    else:
        regen.html(document, str(source), str(out))

    written = out.read_bytes()
    assert "\ufeff" not in written.decode("utf-8")
    assert texts(written) == [f"«{text}»" for text in texts(source.read_bytes())]
