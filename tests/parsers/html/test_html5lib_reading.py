"""Pages read as html5lib reads them: the peer pages of the corpus, and the markup libxml2
recovers from otherwise than browsers (a DOCTYPE with a quote missing, bogus declarations, a
page that ends inside a tag, a comment or a declaration), whatever the size of the reads."""

import io

import pytest
from html5lib_units import html5lib_units, units_of
from page_reading import read_page

from pavix.parsers.html import HtmlExtractor

RAW = {"runtime_placeholders": False, "inline_placeholders": False}
READ_SIZES = [1, 2, 16, 64, 4096]

# A head script of about 1 KB, then the body: read 1 to 16 bytes at a time, only the title
# came out of it.
SCRIPTED = (
    b"<html><head><title>Scripted</title><script>"
    + b"var x = '<p>' + \"</b>\";\n" * 45
    + b"</script></head><body>"
    + b"".join(b"<p>Paragraph %d</p>" % n for n in range(40))
    + b"</body></html>"
)
JAVADOC = (
    b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Frameset//EN""http://www.w3.org/TR/html4/'
    b"frameset.dtd>\n<html><head><title>Overview (API)</title>"
    b'<link rel="stylesheet" href="s.css"></head>'
    b'<frameset cols="20%,80%"><frame src="a.html" title="All classes"></frameset></html>'
)

# A Jinja template whose root tag runs on into template syntax (`<html{% if ... %}>`):
# html5lib's tree builder drops the title that follows; the reader keeps it.
TEMPLATE_ROOT_TAG = "sphinx__themes__basic__changes__frameset.html"


def peer_pages(corpus):
    from peer_files import peer_files

    pages = [path for path in peer_files(corpus, "html") if path.name != TEMPLATE_ROOT_TAG]
    assert len(pages) > 40
    return pages


def test_peer_pages_give_html5libs_units(corpus):
    problems = []
    for path in peer_pages(corpus):
        got = units_of(HtmlExtractor(str(path)).extract(**RAW))
        expected = html5lib_units(path.read_bytes())
        if got != expected:
            problems.append((path.name, sorted(got - expected)[:2], sorted(expected - got)[:2]))
    assert problems == []


@pytest.mark.parametrize("size", ["bytes", *READ_SIZES])
def test_peer_pages_read_from_bytes_and_streams_give_the_files_units(corpus, size):
    pages = [(path.name, path.read_bytes(), str(path)) for path in peer_pages(corpus)]
    pages += [("scripted", SCRIPTED, None), ("javadoc", JAVADOC, None)]
    for name, data, path in pages:
        from_file = list(HtmlExtractor(path)._extract()) if path else read_page(data)[0]
        if size == "bytes":
            pairs = list(HtmlExtractor(io.BytesIO(data))._extract())
        else:
            pairs = read_page(data, size)[0]
        assert pairs == from_file, name
    assert len(read_page(SCRIPTED, 1)[0]) == 41


# Markup libxml2 reads otherwise than html5lib, each with text on both sides.
MENDED = [
    # A DOCTYPE ends at its first ">", quotes or not (javadoc writes a quote short).
    JAVADOC,
    b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN""http://www.w3.org/TR/html4/'
    b"loose.dtd>\n<title>Index</title><p>a</p><p>b</p>",
    b'<!DOCTYPE html SYSTEM "about:legacy-compat><p>a</p><p>b</p>',
    b"<!doctype html PUBLIC 'x' 'y' junk><p>a</p>",
    # Empty comments, bogus comments, "</>".
    b"<p>a<!-->b</p><p>c<!--->d</p><p>e<!---->f</p>",
    b"<p>a<!x>b</p><p>c<![CDATA[x]]>d</p><p>e</1>f</>g</p>",
    b"<p>a<?php echo 1 ?>b</p>",
    # A "<" that starts no tag is text.
    b"<p>a < b <= c <1</p>",
    # "/>" on an element that is not void leaves it open.
    b"<div><p/>after</div><span/>x<br/>y",
    # Raw text holds markup-like text up to its end tag.
    b"<script>if (a<b && '</p>') {}</script><p>s</p><style>p > a {}</style><p>t</p>",
    # Text outside any element is in the body, in no paragraph.
    b"loose text<p>real</p>tail <b>bold</b><div>d</div>",
    # Character references: legacy names without ";", numbers read as windows-1252.
    b"<p>&copy 2024 &nbsp;x&nbspy &AMP; &COPY &#150; &#x97; &#65x; &#0; &#; &# x</p>",
    b"<p>&amp;amp; a&b AT&T &lt;tag&gt; &notin; &hellip; x&amp</p><p>y&",
    # Void elements libxml2's table predates, with and without "/", and "</br>".
    b"<p>a<wbr>b</p><p>c<embed src=x>d</p><p>e<source src=y>f<track>g<keygen>h</p>"
    b"<ul><li>i<bgsound>j</li><li>k<wbr/>l</br>m</li></ul><p>n<col>o</p>",
    # Attributes of every quoting, with ">" and "<" inside values.
    b'<p title=\'a>b\' data-x="<p>" c=d e>text</p><img alt="Logo >" src=x>',
]
# The page ends in the middle of something.
CUT = [
    b"<p>a</p><",
    b"<p>a</p></",
    b"<p>a</p><!",
    b"<p>a</p><!-",
    b"<p>a</p><!--",
    b"<p>a</p><!-- never closed <p>b</p>",
    b"<p>a</p><!DOCT",
    b"<p>a</p><!DOCTYPE html",
    b"<p>a</p><?php",
    b"<p>a</p><p",
    b'<p>a</p><p title="x',
    b"<p>a</p><p title=x ",
    b"<p>a</p><p/",
    b"<p>a<b",
    b"<p>a</b",
    b"<p>a<script>x",
    b"<p>a<script>x</scr",
    b"<p>a<script>x</script",
]


@pytest.mark.parametrize("size", [1, 1 << 16])
@pytest.mark.parametrize("page", MENDED + CUT)
def test_markup_is_recovered_as_html5lib_recovers_it(page, size):
    pairs, _ = read_page(page, size)
    assert units_of(pairs) == html5lib_units(page)
    assert pairs


def test_javadoc_frameset_keeps_its_head():
    pairs, _ = read_page(JAVADOC)
    assert [(unit_id, data.source) for unit_id, data in pairs] == [
        ("html:title:0", "Overview (API)")
    ]


@pytest.mark.parametrize(("count", "refused"), [(512, False), (513, True), (40000, True)])
def test_an_element_may_have_512_attributes(tmp_path, count, refused):
    path = tmp_path / "many.html"
    names = " ".join(f"a{n}=x" for n in range(count - 1))
    # The last one is written without a value; an end tag's attributes count for nothing.
    path.write_text(f"<p>before</p><p {names} last>text</p x=1 y=2>")
    extractor = HtmlExtractor(str(path))
    if not refused:
        assert [data.source for _, data in extractor._extract()] == ["before", "text"]
        return
    message = f"HTML page has an element with more than 512 attributes: {path}"
    with pytest.raises(ValueError, match=f"^{message}$"):
        list(extractor._extract())
    with pytest.raises(ValueError, match="512 attributes: <stream>$"):
        read_page(path.read_bytes(), 1 << 16)
