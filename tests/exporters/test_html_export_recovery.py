"""Regeneration of pages libxml2 alone would read otherwise than browsers: cut short, with a
DOCTYPE a quote short, with a late charset, with form controls inside translated blocks.
The written page is judged by html5lib."""

import re
from collections import Counter

import html5lib
import pytest

from pavix.data.structure import BaseStructure
from pavix.exporters import export_html
from pavix.exporters.regen import regen_html
from pavix.importers import import_html

LICENCE = "<!-- " + "Permission is granted to copy this document. " * 30 + "-->"


def parse(data: bytes):
    return html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)


def fold(text: str) -> str:
    return re.sub(r"\s+", " ", text).strip()


def translate_all(source, mark="T:"):
    doc = import_html(str(source), "en", "de", progress=False)
    for unit in doc.data.values():
        unit.target = mark + unit.source
    return doc


def texts(data: bytes, tags=("title", "p", "label", "li")) -> list[str]:
    return [fold("".join(e.itertext())) for e in parse(data).iter() if e.tag in tags]


# One small page with a DOCTYPE, a comment, a script, attributes, entities, inline and
# nested blocks, form controls and an image: cut at every byte.
SMALL = (
    '<!DOCTYPE html><html><head><title>T &amp; t</title><meta name="description" '
    'content="D"><script>if (a < b) {}</script></head><body>Loose <!-- note --><p class=x>One '
    '<b>two</b> <span><input type="text" id="q"><label for="q">Name</label></span></p>'
    '<ul><li>Item</li></ul><img alt="Logo" src="l.png"><p>Caf\u00e9 &lt; &#233;</p></body></html>'
)


@pytest.mark.parametrize("regenerate", [False, True], ids=["export", "regen"])
def test_a_page_cut_anywhere_writes_what_it_reads(tmp_path, regenerate):
    page = SMALL.encode()
    source, out = tmp_path / "cut.html", tmp_path / "out.html"
    for cut in range(len(page) + 1):
        source.write_bytes(page[:cut])
        doc = translate_all(source)
        if regenerate:
            regen_html(doc, source, out)
        else:
            export_html(doc, out, source)
        written = import_html(str(out), "de", progress=False)
        expected = Counter(fold(u.target) for u in doc.data.values())
        assert Counter(fold(u.source) for u in written.data.values()) == expected, cut


def test_javadoc_doctype_keeps_the_head_and_frames(tmp_path):
    source = tmp_path / "index.html"
    source.write_bytes(
        b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Frameset//EN""http://www.w3.org/TR/html4/'
        b"frameset.dtd>\n<html><head><title>Overview</title>"
        b'<link rel="stylesheet" href="s.css"></head><frameset cols="20%,80%">'
        b'<frame src="a.html" name="a"><frame src="b.html" name="b"></frameset></html>'
    )
    out = tmp_path / "out.html"
    export_html(translate_all(source), out, source)
    tree = parse(out.read_bytes())
    assert [e.text for e in tree.iter("title")] == ["T:Overview"]
    assert [e.get("src") for e in tree.iter("frame")] == ["a.html", "b.html"]
    assert [e.get("href") for e in tree.iter("link")] == ["s.css"]


@pytest.mark.parametrize("translated", [False, True])
def test_a_late_charset_is_read_and_written_as_utf8(tmp_path, translated):
    # gettext's FAQ.html: the declaration stands after the first kilobyte.
    page = (
        LICENCE + '<html><head><title>Caf\u00e9</title><meta charset="UTF-8"></head><body>'
        "<p>na\u00efve \u20ac</p><p>r\u00e9sum\u00e9</p></body></html>"
    ).encode()
    assert page.index(b"charset") > 1024
    source, out = tmp_path / "faq.html", tmp_path / "out.html"
    source.write_bytes(page)
    doc = import_html(str(source), "en", "de", progress=False)
    assert [u.source for u in doc.data.values()] == texts(page) == ["Café", "naïve €", "résumé"]
    if translated:
        next(iter(doc.data.values())).target = "Kaff\u00e9e"
    export_html(doc, out, source)
    expected = texts(page)
    if translated:
        expected[0] = "Kaff\u00e9e"
    assert texts(out.read_bytes()) == expected


def test_form_controls_and_labels_of_a_translated_block_stay(tmp_path):
    source = tmp_path / "form.html"
    source.write_text(
        '<p>Search <span class="f"><input type="text" name="q" id="q"> '
        '<label for="q">Query</label><select name="s"><option>All</option></select></span> '
        "now</p>",
        encoding="utf-8",
    )
    out = tmp_path / "out.html"
    export_html(translate_all(source), out, source)
    tree = parse(out.read_bytes())
    assert [(e.get("type"), e.get("name"), e.get("id")) for e in tree.iter("input")] == [
        ("text", "q", "q")
    ]
    assert [(e.get("for"), e.text) for e in tree.iter("label")] == [("q", "T:Query")]
    assert [e.text for e in tree.iter("option")] == ["T:All"]
    paragraph = next(tree.iter("p"))
    assert fold(paragraph.text).startswith("T:Search")


@pytest.mark.parametrize(
    "declaration",
    [
        '<meta charset="utf-8">',
        '<meta charset="windows-1252">',
        '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">',
        '<meta charset="utf-8"><meta http-equiv="content-type" content="text/html">',
    ],
)
def test_the_written_head_declares_its_charset_once(tmp_path, declaration):
    source = tmp_path / "page.html"
    source.write_text(
        f'<html><head>{declaration}<meta name="description" content="D"><title>T</title></head>'
        "<body><p>x</p></body></html>",
        encoding="utf-8",
    )
    out = tmp_path / "out.html"
    export_html(translate_all(source), out, source)
    metas = list(parse(out.read_bytes()).iter("meta"))
    declaring = [
        m
        for m in metas
        if "charset" in m.attrib or m.get("http-equiv", "").lower() == "content-type"
    ]
    assert [m.attrib for m in declaring] == [{"charset": "utf-8"}]
    assert [m.get("content") for m in metas if m.get("name")] == ["T:D"]


def test_an_element_with_too_many_attributes_is_refused_naming_the_page(tmp_path):
    source = tmp_path / "many.html"
    source.write_text("<p " + " ".join(f"a{n}=x" for n in range(40000)) + ">x</p>")
    with pytest.raises(ValueError, match=f"more than 512 attributes: {re.escape(str(source))}$"):
        import_html(str(source), "en", progress=False)
    with pytest.raises(ValueError, match=f"more than 512 attributes: {re.escape(str(source))}$"):
        export_html(BaseStructure("en", None, {}), tmp_path / "o.html", source)
