"""The page pass: which elements give units, in which order, under which ids."""

import io

import pytest
from page_reading import TrickleStream, read_page
from unnamed_files import unnamed_file_sizes

from pavix.parsers.html import HtmlExtractor


def sources(page, **locales):
    pairs, _ = read_page(page, **locales)
    return [(unit_id, data.source) for unit_id, data in pairs]


@pytest.mark.parametrize(
    ("page", "expected"),
    [
        # Head metadata first, then the head's other units, then the body.
        (
            '<html><head><title>T</title><meta name="Description" content=" D "></head>'
            "<body><p>A</p></body></html>",
            [("html:meta.description:0", "D"), ("html:title:1", "T"), ("html:p:2", "A")],
        ),
        # The outer block comes before the block nested in it; its text keeps the blanks.
        (
            "<ul><li>Item <p>Para</p> tail</li></ul>",
            [("html:li:0", "Item  tail"), ("html:p:1", "Para")],
        ),
        # Blank blocks use no number.
        ('<meta charset="utf-8"><p> </p><p>\u00a0</p><p>x</p>', [("html:p:0", "x")]),
        # The image inside a paragraph is a code of it and a unit after it.
        (
            '<p>Text <img src=l.png alt="Logo"> more</p><img alt=" "><img src=n.png>',
            [("html:p:0", "Text  more"), ("html:img.alt:1", "Logo")],
        ),
        # Text outside blocks, and inline elements outside blocks, give nothing.
        ("<div>in div</div>body text<b>bold</b><p>p</p>", [("html:p:0", "p")]),
        # A script's text is dropped; its tail joins the paragraph.
        ("<p>One <script>var x;</script>two</p>", [("html:p:0", "One two")]),
        # Meta elements that do not count.
        (
            '<html><head><meta name="author" content="A"><meta name=" description" content="x">'
            '</head><body><meta name="description" content="B"><p>p</p></body></html>',
            [("html:p:0", "p")],
        ),
        # Keywords, images directly in the body as they end, numbers over the whole page.
        (
            '<html><head><meta name="KEYWORDS" content="k1, k2"></head><body>'
            '<img alt="first"><p>a</p><p>b</p><img alt="last"></body></html>',
            [
                ("html:meta.keywords:0", "k1, k2"),
                ("html:img.alt:1", "first"),
                ("html:p:2", "a"),
                ("html:p:3", "b"),
                ("html:img.alt:4", "last"),
            ],
        ),
        # Every block tag of a table and a definition list, outer before inner.
        (
            "<table><caption>C</caption><tr><th>H</th><td>D <b>b</b></td></tr></table>"
            "<dl><dt>term</dt><dd>def</dd></dl><blockquote>q <p>inner</p></blockquote>"
            "<figure><figcaption>F</figcaption></figure><label>L</label>"
            "<select><option>O</option></select><h1>1</h1><h6>6</h6>",
            [
                ("html:caption:0", "C"),
                ("html:th:1", "H"),
                ("html:td:2", "D b"),
                ("html:dt:3", "term"),
                ("html:dd:4", "def"),
                ("html:blockquote:5", "q"),
                ("html:p:6", "inner"),
                ("html:figcaption:7", "F"),
                ("html:label:8", "L"),
                ("html:option:9", "O"),
                ("html:h1:10", "1"),
                ("html:h6:11", "6"),
            ],
        ),
    ],
)
def test_units_and_order(page, expected):
    assert sources(page) == expected


def test_metadata_unit_fields():
    pairs, _ = read_page(
        '<html><head><meta name="description" content="D"></head><body><p>p <b>b</b></p>'
    )
    (_, meta), (_, para) = pairs
    assert meta.extensions == {"meta_name": "description"} and meta.tags is None
    assert para.extensions == {} and para.target is None and para.status.value == "unknown"


@pytest.mark.parametrize(
    ("lang", "locales", "expected"),
    [
        ("de_AT", {}, ("de_AT", "de", None)),
        ("de_AT", {"source_locale": "fr"}, ("fr", "fr", None)),
        (None, {"target_locale": "pt-BR"}, ("", None, "pt")),
        ("", {"source_locale": "EN-gb", "target_locale": "es"}, ("EN-gb", "en", "es")),
    ],
)
def test_languages(lang, locales, expected):
    root = "<html>" if lang is None else f'<html lang="{lang}">'
    _, extractor = read_page(root + "<body><p>x</p></body></html>", **locales)
    got = (extractor.source_locale, extractor.source_language, extractor.target_language)
    assert got == expected


def test_document_fields_of_path_and_stream(tmp_path):
    page = tmp_path / "page.html"
    page.write_text("<p>x</p>")
    by_path = HtmlExtractor(str(page))
    assert by_path.extensions == {
        "input_format": "html",
        "source_file": str(page),
        "source_html": str(page),
    }
    assert [d.source for _, d in by_path._extract()] == ["x"]
    by_stream = HtmlExtractor(io.BytesIO(b"<p>x</p>"))
    assert by_stream.extensions["source_file"] == by_stream.extensions["source_html"] == "<stream>"


MIXED_PAGE = (
    '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Tit&amp;le</title>'
    '<meta name="description" content="Desc \u00e9"></head><body>'
    "<!-- a comment --><h1>Head <em>line</em></h1>"
    "<table>"
    + "".join(
        f"<tr><td>cell {i} <a href='#{i}'>link</a></td><td>\u20ac{i}</td></tr>" for i in range(40)
    )
    + "</table>"
    "<ul><li>Item <p>nested <b>bold</b></p> tail <img alt='pic'></li></ul>"
    "<p>Para with <span class=x>span<br>br</span> and caf\u00e9</p>"
    "<blockquote><p>one</p><p>two</p></blockquote></body></html>"
)


# One block around thousands of paragraphs: every unit waits for it to end, more than memory
# holds, so the later ones go to the spool file.
SPILLING_COUNT = 12000
SPILLING_PAGE = (
    "<html><head><title>T</title></head><body><blockquote>intro "
    + "".join(f'<p>Para {i} <b>b</b><img alt="im {i}"></p>' for i in range(SPILLING_COUNT))
    + " tail</blockquote><p>after</p></body></html>"
)


@pytest.mark.parametrize("step", [1, 7, 4096])
def test_results_do_not_depend_on_chunking(step):
    whole, _ = read_page(MIXED_PAGE, step=1 << 16)
    cut, _ = read_page(MIXED_PAGE, step=step)
    assert cut == whole
    assert len(whole) > 80


def test_the_spool_has_no_name_and_goes_with_the_pass():
    before = set(unnamed_file_sizes())
    extractor = HtmlExtractor(io.BytesIO(SPILLING_PAGE.encode()))
    stream = extractor._extract()
    assert [next(stream)[0], next(stream)[0]] == ["html:title:0", "html:blockquote:1"]
    assert set(unnamed_file_sizes()) - before, "the spool should be a file without a name"
    stream.close()
    assert set(unnamed_file_sizes()) - before == set()


def test_spool_is_removed_when_reading_fails():
    class Failing(TrickleStream):
        def read(self, size):
            chunk = super().read(size)
            if not chunk:
                raise OSError("disk gone")
            return chunk

    before = set(unnamed_file_sizes())
    stream = HtmlExtractor(Failing(SPILLING_PAGE.encode(), 1 << 16))._extract()
    with pytest.raises(OSError, match="disk gone"):
        list(stream)
    assert set(unnamed_file_sizes()) - before == set()


def test_a_missing_file_fails_at_the_first_request(tmp_path):
    stream = HtmlExtractor(str(tmp_path / "none.html"))._extract()
    with pytest.raises(OSError):
        next(stream)


def test_a_stream_must_hand_out_bytes():
    with pytest.raises(TypeError):
        list(HtmlExtractor(io.StringIO("<p>x</p>"))._extract())


def test_units_past_the_memory_budget_wait_on_disk_and_keep_their_order():
    # One block around thousands of paragraphs: every unit waits for it to end, more than
    # memory holds, so the later ones go to the spool file and come back merged in order.
    count = SPILLING_COUNT
    before = set(unnamed_file_sizes())
    extractor = HtmlExtractor(io.BytesIO(SPILLING_PAGE.encode()))
    stream = extractor._extract()
    pairs = [next(stream), next(stream)]
    spooled = {fd: size for fd, size in unnamed_file_sizes().items() if fd not in before}
    assert max(spooled.values(), default=0) > 1 << 20
    pairs += list(stream)
    expected = [("title", "T"), ("blockquote", "intro  tail")]
    for i in range(count):
        expected += [("p", f"Para {i} b"), ("img.alt", f"im {i}")]
    expected.append(("p", "after"))
    assert [(key, data.source) for key, data in pairs] == [
        (f"html:{tag}:{n}", source) for n, (tag, source) in enumerate(expected)
    ]


def test_deeply_nested_pages_are_read_to_the_end():
    # 300 unclosed divs: every paragraph inside them is a unit, as html5lib finds them.
    import html5lib

    page = "<div>" * 300 + "".join(f"<p>x{i}</p>" for i in range(300))
    tree = html5lib.parse(page, treebuilder="etree", namespaceHTMLElements=False)
    assert [data.source for _, data in read_page(page)[0]] == [p.text for p in tree.iter("p")]


def test_nesting_past_the_depth_limit_fails_naming_depth_and_line():
    page = "<p>first</p>\n" + "<div>" * 5000 + "<p>deep</p>"
    with pytest.raises(
        ValueError, match="^HTML elements nested deeper than 4096 levels at line 2$"
    ):
        read_page(page)
