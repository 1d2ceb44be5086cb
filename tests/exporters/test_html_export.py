"""The HTML exporter: the source page translated in two passes (judged by html5lib against
the source page), the minimal page, per-locale pages and the refusals."""

import asyncio
import os
import sys
import tempfile

import html5lib
import pytest
from pavix.pavixcore import exporters_html

import pavix.parse.write.regen as regen
from pavix._formats.html.writer import _export_from_source
from pavix.data.structure import (
    BaseStructure,
    CodePart,
    Data,
    StreamingStructure,
    Tags,
    TargetData,
    TextPart,
)
from pavix.data.tag_types import TieData, TieType
from pavix.exporters import export_html, export_html_async
from pavix.importers import import_html

PAGE = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="iso-8859-1"><title>Hello page</title>
<meta name="description" content="A page"></head>
<body>
<!-- a -- comment -->
<h1>Welcome</h1>
<p>Click <b>here</b> to go &amp; see.</p>
<ul><li>Item one<ul><li>Nested</li></ul></li></ul>
<table><tr><td>Cell &lt;1&gt;</td><td>Last</td></tr></table>
<img src="x.png" alt="A picture">
<div>Loose text</div>
<script>if (a < b) { x(); }</script>
<p>Untranslated</p>
</body>
</html>
"""

GERMAN = {
    "Hello page": "Hallo Seite",
    "A page": "Eine Seite",
    "Welcome": "Willkommen",
    "Item one": "Eintrag eins",
    "Nested": "Verschachtelt",
    "Cell <1>": 'Zelle <1> & "2"',
    "Last": "Letzte",
    "A picture": "Ein Bild",
}


def tree_of(path):
    """html5lib's tree as nested (tag, attributes, text, children, tail), charset
    declarations left out: the output always declares UTF-8."""
    root = html5lib.parse(path.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)

    def walk(element):
        children = [
            walk(child)
            for child in element
            if isinstance(child.tag, str)
            and not (child.tag == "meta" and "charset" in child.attrib)
        ]
        attributes = dict(element.attrib)
        return (element.tag, attributes, element.text or "", children, element.tail or "")

    return walk(root)


def translated(node, table, lang):
    """The source tree as the export should leave it: texts, alt and content replaced."""
    tag, attributes, text, children, tail = node
    attributes = dict(attributes)
    if tag == "html":
        attributes["lang"] = lang
    for name in ("alt", "content"):
        if attributes.get(name) in table:
            attributes[name] = table[attributes[name]]
    text = table.get(text.strip(), text) if text.strip() in table else text
    tail = (tail.replace(tail.strip(), table[tail.strip()])) if tail.strip() in table else tail
    return (tag, attributes, text, [translated(c, table, lang) for c in children], tail)


def import_translated(source, table):
    doc = import_html(str(source), "en", "de", progress=False)
    for unit in doc.data.values():
        if unit.source in table:
            unit.target = table[unit.source]
    return doc


def test_source_page_keeps_everything_but_the_translations(tmp_path):
    source = tmp_path / "page.html"
    source.write_text(PAGE, encoding="utf-8")
    doc = import_translated(source, GERMAN)
    out = tmp_path / "out.html"
    export_html(doc, out, source)

    expected = translated(tree_of(source), GERMAN, "de")
    assert tree_of(out) == expected
    text = out.read_text(encoding="utf-8")
    assert text.startswith("<!DOCTYPE html><html")
    assert text.count("<!DOCTYPE") == 1
    assert "<script>if (a < b) { x(); }</script>" in text
    assert "<!-- a - - comment -->" in text


def test_exported_page_reads_back_with_the_translations_as_sources(tmp_path):
    source = tmp_path / "page.html"
    source.write_text(PAGE, encoding="utf-8")
    out = tmp_path / "out.html"
    export_html(import_translated(source, GERMAN), out, source)
    before = import_html(str(source), "en", progress=False)
    after = import_html(str(out), "de", progress=False)
    assert list(before.data) == list(after.data)
    for unit_id, unit in before.data.items():
        assert after.data[unit_id].source == GERMAN.get(unit.source, unit.source)


HOSTILE = ["<script>alert(1)</script>", "a < b & c", "</p><img src=x onerror=alert(1)>", "&amp;"]


@pytest.mark.parametrize("translation", HOSTILE)
@pytest.mark.parametrize("from_source", [True, False], ids=["source-page", "minimal-page"])
def test_plain_translations_are_text_never_markup(tmp_path, translation, from_source):
    source = tmp_path / "page.html"
    source.write_text("<p>First</p><p>Second</p>", encoding="utf-8")
    doc = import_html(str(source), "en", "de", progress=False)
    for unit in doc.data.values():
        unit.target = translation
    out = tmp_path / "out.html"
    export_html(doc, out, source if from_source else None)
    root = html5lib.parse(out.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
    assert [element.tag for element in root.iter() if element.tag in ("script", "img")] == []
    assert ["".join(p.itertext()) for p in root.iter("p")] == [translation, translation]


def per_locale_only(source):
    """The page's units translated only in Data.targets, under the selected locale."""
    doc = import_html(str(source), "en", "de", progress=False)
    for unit in doc.data.values():
        unit.targets = {
            "fr": TargetData("Faux"),
            "de": TargetData(GERMAN.get(unit.source, unit.source)),
        }
    return doc


@pytest.mark.parametrize("from_source", [True, False], ids=["source-page", "minimal-page"])
def test_the_selected_locales_target_is_the_translation(tmp_path, from_source):
    source = tmp_path / "page.html"
    source.write_text("<p>Welcome</p><p>Last</p>", encoding="utf-8")
    doc = per_locale_only(source)
    assert doc.target_locale == "de" and all(u.target is None for u in doc.data.values())
    out = tmp_path / "out.html"
    export_html(doc, out, source if from_source else None)
    root = html5lib.parse(out.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
    assert root.get("lang") == "de"
    assert ["".join(p.itertext()) for p in root.iter("p")] == ["Willkommen", "Letzte"]


def test_inline_translation_replaces_the_block_content(tmp_path):
    source = tmp_path / "page.html"
    source.write_text("<p>Click <b>here</b> to go.</p>", encoding="utf-8")
    doc = import_html(str(source), "en", "de", progress=False)
    [(unit_id, unit)] = doc.data.items()
    codes = unit.tags.source_tag_map
    unit.target = "Hier {PAVIX_P1}klicken{PAVIX_P2} & gehen."
    unit.tags.target_tag_map = dict(codes)
    unit.tags.target_parts = [
        TextPart("Hier "),
        CodePart("t0"),
        TextPart("klicken"),
        CodePart("t1"),
        TextPart(" & gehen."),
    ]
    out = tmp_path / "out.html"
    export_html(doc, out, source)
    body = html5lib.parse(out.read_text(), treebuilder="etree", namespaceHTMLElements=False)
    [p] = body.iter("p")
    assert p.text == "Hier "
    assert [(c.tag, c.text, c.tail) for c in p] == [("strong", "klicken", " & gehen.")]


def test_page_in_another_encoding_is_written_as_utf8(tmp_path):
    source = tmp_path / "page.html"
    page = '<html><head><meta charset="iso-8859-1"><title>Café</title></head><body><p>Naïve</p>'
    source.write_bytes(page.encode("latin-1"))
    doc = import_translated(source, {"Naïve": "Naiv ½"})
    out = tmp_path / "out.html"
    export_html(doc, out, source)
    tree = html5lib.parse(out.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
    assert [e.text for e in tree.iter() if e.tag in ("title", "p")] == ["Café", "Naiv ½"]
    # The page's own declaration gives way to the one written at the head's start.
    assert out.read_bytes().decode("utf-8").count("charset") == 1


def test_direct_text_translation_keeps_its_sides_of_the_child_elements(tmp_path):
    source = tmp_path / "page.html"
    source.write_text("<td>Head<div>Block</div> tail</td>", encoding="utf-8")
    doc = import_translated(
        source, {"Head{PAVIX_P1} tail": "Kopf{PAVIX_P1} Ende", "Block": "Block"}
    )
    out = tmp_path / "out.html"
    export_html(doc, out, source)
    assert "<td>Kopf<div>Block</div> Ende</td>" in out.read_text()


class _SavedWhileWritten:
    """A cancellation test that saves the page, cut to one short element, once the second
    pass has begun writing, as an editor might: the pass meets the cut page in its next read
    and fails on it."""

    def __init__(self, source):
        self.source = source
        self.saved = False

    def is_set(self):
        if not self.saved and "page" in sys._getframe(2).f_locals:
            self.saved = True
            self.source.write_text("<p>One</p>", encoding="utf-8")
        return False


RUNS = {
    "export": lambda doc, source, out: export_html(doc, out, source),
    "regeneration": lambda doc, source, out: regen.html(doc, source, out),
    "during the second pass": lambda doc, source, out: _export_from_source(
        doc, out, source, _SavedWhileWritten(source)
    ),
}


@pytest.mark.parametrize("when", RUNS)
def test_source_changed_between_the_passes_fails_and_keeps_the_target(tmp_path, when):
    # The first paragraph is longer than one read of the second pass.
    first = "One" * (exporters_html.READ_CHUNK_BYTES // 3 + 1)
    source = tmp_path / "page.html"
    source.write_text(f"<p>{first}</p><p>Two</p>", encoding="utf-8")
    out = tmp_path / "out.html"
    out.write_text("previous", encoding="utf-8")

    def items():
        yield "html:p:0", Data(first, "Eins")
        if when != "during the second pass":
            with open(source, "a", encoding="utf-8") as page:
                page.write("<p>Three</p>")
        yield "html:p:1", Data("Two", "Zwei")

    doc = StreamingStructure(source_locale="en", target_locale="de", items=items())
    with pytest.raises(RuntimeError) as raised:
        RUNS[when](doc, source, out)
    assert str(raised.value) == (
        f"the source HTML {str(source)!r} changed while it was being read; run again once it"
        " stays unchanged"
    )
    assert out.read_text(encoding="utf-8") == "previous"
    assert [p.name for p in tmp_path.iterdir() if p.name.startswith(".")] == []


def test_writing_over_the_source_page_itself(tmp_path):
    source = tmp_path / "page.html"
    source.write_text("<title>Hello page</title><p>Welcome</p>", encoding="utf-8")
    export_html(import_translated(source, GERMAN), source, source)
    after = import_html(str(source), "de", progress=False)
    assert [u.source for u in after.data.values()] == ["Hallo Seite", "Willkommen"]


@pytest.mark.parametrize("empty", ["", "   \n"])
def test_page_without_elements_gives_the_minimal_page(tmp_path, empty):
    source = tmp_path / "page.html"
    source.write_text(empty, encoding="utf-8")
    doc = BaseStructure(source_locale="en", target_locale="de", data={"html:p:0": Data("a", "b")})
    out = tmp_path / "out.html"
    export_html(doc, out, source)
    assert "<body>\n<p>b</p>\n</body>" in out.read_text()


@pytest.mark.parametrize(
    ("source", "expected"),
    [
        # No doctype: one is written before the first element; no head: one before body.
        (
            "<p a='x\"y'>a &lt; b<br></p>",
            '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>'
            '<p a="x&quot;y">a &lt; b<br></p></body></html>',
        ),
        # Any doctype becomes the one declaration; the head's charset comes first and is the
        # only one: the page's own declarations give way to it.
        (
            '<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN"><html><head>'
            '<meta http-equiv=" Content-TYPE " content="text/html; charset=latin1">'
            '<meta http-equiv="refresh" content="5"><meta http-equiv="content-type">'
            "</head><body></body></html>",
            '<!DOCTYPE html><html><head><meta charset="utf-8">'
            '<meta http-equiv="refresh" content="5">'
            "</head><body></body></html>",
        ),
        # Comments cannot end early.
        (
            "<body><!--a--b---><!----></body>",
            '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>'
            "<!--a- -b- --><!----></body></html>",
        ),
    ],
)
def test_page_normalisation(tmp_path, source, expected):
    page = tmp_path / "page.html"
    page.write_text(source, encoding="utf-8")
    out = tmp_path / "out.html"
    export_html(BaseStructure(source_locale="en", target_locale=None, data={}), out, page)
    assert out.read_text(encoding="utf-8") == expected


def test_minimal_page(tmp_path):
    data = {
        "html:meta.description:0": Data("d", 'D & "q"', extensions={"meta_name": "description"}),
        "x:meta.y": Data("m"),
        "html:title:1": Data("T"),
        "html:img.alt:2": Data("alt"),
        "html:li:3": Data('say "hi" <now>', ""),
        "plain": Data("no colon"),
        # Ids must never inject markup: only the reader's block tags are element names.
        "x:script:0": Data("alert(1)"),
        "x:img src=x onerror=alert(1):0": Data("img"),
    }
    doc = BaseStructure(source_locale='en & "x"', target_locale="", data=data)
    out = tmp_path / "min.html"
    export_html(doc, out)
    assert out.read_text(encoding="utf-8") == (
        "<!DOCTYPE html>\n"
        '<html lang="en &amp; &quot;x&quot;">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="description" content="D &amp; &quot;q&quot;">\n'
        '<meta name="" content="m">\n'
        "</head>\n<body>\n"
        "<title>T</title>\n<li></li>\n<p>no colon</p>\n<p>alert(1)</p>\n<p>img</p>\n"
        "</body>\n</html>"
    )


@pytest.mark.parametrize(
    ("resolve", "expected"),
    [
        (True, "<p>Hallo {name}, you have %d items</p>"),
        (False, "<p>Hallo {PAVIX_P1}, you have {PAVIX_P2} items</p>"),
    ],
)
def test_placeholders_resolved_or_kept_as_tokens(tmp_path, resolve, expected):
    source = tmp_path / "page.html"
    source.write_text("<p>Hello {name}, you have %d items</p>", encoding="utf-8")
    doc = import_html(str(source), "en", "de", progress=False)
    [unit] = doc.data.values()
    unit.target = unit.source.replace("Hello", "Hallo")
    unit.tags.target_parts = [TextPart("Hallo "), *unit.tags.source_parts[1:]]
    unit.tags.target_tag_map = dict(unit.tags.source_tag_map)
    out = tmp_path / "out.html"
    export_html(doc, out, source, resolve_placeholders=resolve)
    assert expected in out.read_text(encoding="utf-8")


def test_codes_that_did_not_come_from_html_are_never_written_verbatim(tmp_path):
    # A unit read from PO and stamped HTML: its code payload is not markup to trust.
    payload = "<script>alert(1)</script>"
    tags = Tags(
        {"c1": TieData("c1", TieType.CUSTOM_STANDALONE, original_name="ph", original_text=payload)},
        {},
        [TextPart("Hello "), CodePart("c1")],
        [],
    )
    unit = Data("Hello ", extensions={"data_type": "html"}, tags=tags)
    doc = BaseStructure(source_locale="en", target_locale=None, data={"po:1": unit})
    out = tmp_path / "min.html"
    export_html(doc, out)
    tree = html5lib.parse(out.read_text(), treebuilder="etree", namespaceHTMLElements=False)
    assert list(tree.iter("script")) == []
    assert [p.text for p in tree.iter("p")] == ["Hello " + payload]


def locale_document(locales, units):
    return BaseStructure(
        source_locale="en", target_locale=None, target_locales=tuple(locales), data=units
    )


def test_one_page_per_target_locale(tmp_path):
    source = tmp_path / "page.html"
    source.write_text("<html><p>Hello</p></html>", encoding="utf-8")
    units = {
        "html:p:0": Data(
            "Hello",
            targets={
                "de": TargetData("Hallo"),
                "fr": TargetData("Bonjour"),
                # Found in the units only: it gets its page like the listed locales.
                "it": TargetData("Ciao"),
            },
        )
    }
    out = tmp_path / "out"
    export_html(locale_document(["de", "fr", "de"], units), out, source)
    assert sorted(p.name for p in out.iterdir()) == [
        "index.de.html",
        "index.fr.html",
        "index.it.html",
    ]
    for locale, text in (("de", "Hallo"), ("fr", "Bonjour"), ("it", "Ciao")):
        tree = html5lib.parse(
            (out / f"index.{locale}.html").read_text(), namespaceHTMLElements=False
        )
        assert tree.get("lang") == locale
        assert [p.text for p in tree.iter("p")] == [text]


@pytest.mark.parametrize(
    ("locales", "path", "message"),
    [
        (
            ["de"],
            "out.html",
            # The output refused is named (<path> stands for it).
            "HTML export needs a selected target locale for a single output path (<path>): "
            "set the "
            "document's target_locale to one of 'de', or give a folder path without a suffix "
            "to write one file per locale",
        ),
        # 257 entries, 256 of them distinct: the list is counted as given.
        (
            [f"x{i}" for i in range(256)] + ["x0"],
            "out",
            "HTML export supports at most 256 target locales",
        ),
        (["de", "DE"], "out", "Target locales produce colliding HTML filenames"),
        (["a/b"], "out", "Unsafe target locale for HTML filename: 'a/b'"),
    ],
)
def test_per_locale_refusals_create_nothing(tmp_path, locales, path, message):
    with pytest.raises(ValueError) as raised:
        export_html(locale_document(locales, {}), tmp_path / path)
    assert str(raised.value) == message.replace("<path>", repr(str(tmp_path / path)))
    assert list(tmp_path.iterdir()) == []


def test_selected_locale_or_no_locales_write_one_file(tmp_path):
    doc = BaseStructure(
        source_locale="en", target_locale="fr", target_locales=("de", "fr"), data={}
    )
    export_html(doc, tmp_path / "a" / "one.html")
    export_html(BaseStructure(source_locale="en", target_locale=None, data={}), tmp_path / "b.x")
    assert (tmp_path / "a" / "one.html").is_file() and (tmp_path / "b.x").is_file()


def test_spool_is_removed_on_success_and_failure(tmp_path, monkeypatch):
    spools = tmp_path / "tmp"
    spools.mkdir()
    monkeypatch.setenv("TMPDIR", str(spools))
    monkeypatch.setattr(tempfile, "tempdir", None)
    source = tmp_path / "page.html"
    source.write_text("<p>Hello</p>", encoding="utf-8")
    doc = BaseStructure(
        source_locale="en", target_locale="de", data={"html:p:0": Data("Hello", "x")}
    )
    export_html(doc, tmp_path / "ok.html", source)
    with pytest.raises(TypeError):
        export_html(
            StreamingStructure(source_locale="en", target_locale="de", items=iter([1])),
            tmp_path / "bad.html",
            source,
        )
    assert os.listdir(spools) == []
    assert not (tmp_path / "bad.html").exists()


def test_async_twin_writes_the_same_page(tmp_path):
    source = tmp_path / "page.html"
    source.write_text(PAGE, encoding="utf-8")
    doc = import_translated(source, GERMAN)
    export_html(doc, tmp_path / "a.html", source)
    asyncio.run(export_html_async(doc, tmp_path / "b.html", source))
    assert (tmp_path / "a.html").read_bytes() == (tmp_path / "b.html").read_bytes()


def test_cancelled_export_leaves_nothing(tmp_path):
    source = tmp_path / "page.html"
    source.write_text("<p>x</p>" * 1000, encoding="utf-8")
    started = asyncio.Event()

    # Far more units than the page has places for: an export that missed the cancellation
    # fails on them instead of finishing (and publishing) before the cancellation lands.
    def items():
        for i in range(1_000_000):
            if i == 10:
                loop.call_soon_threadsafe(started.set)
            yield f"html:p:{i}", Data("x", "y")

    async def run():
        task = asyncio.ensure_future(
            export_html_async(
                StreamingStructure(source_locale="en", target_locale="de", items=items()),
                tmp_path / "out.html",
                source,
            )
        )
        await started.wait()
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task

    loop = asyncio.new_event_loop()
    try:
        loop.run_until_complete(run())
    finally:
        loop.close()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["page.html"]


@pytest.mark.parametrize(
    ("arguments", "keywords"),
    [
        (("not a document", "out.html"), {}),
        (
            (BaseStructure(source_locale="en", target_locale=None, data={}), "o.html"),
            {"resolve_placeholders": 1},
        ),
        ((BaseStructure(source_locale="en", target_locale=None, data={}), 5), {}),
    ],
)
def test_argument_types(tmp_path, arguments, keywords):
    with pytest.raises(TypeError):
        export_html(*arguments, **keywords)


@pytest.mark.parametrize(
    "changed",
    [
        "<p>One</p><div>x</div><p>Two</p>",  # the second mapped element moved
        "<p>One</p>",  # a mapped element is gone
        "<h1>One</h1><p>Two</p>",  # another tag at a mapped place
    ],
)
def test_second_pass_over_another_page_fails(tmp_path, changed):
    from pavix.pavixcore import exporters_html

    first, second = tmp_path / "a.html", tmp_path / "b.html"
    first.write_text("<p>One</p><p>Two</p>", encoding="utf-8")
    second.write_text(changed, encoding="utf-8")
    spool = exporters_html.ExportSpool(None)
    try:
        assert spool.index_source(str(first))
        with open(tmp_path / "out.html", "wb") as out, pytest.raises(RuntimeError) as raised:
            spool.write_document(str(second), out.fileno(), None)
    finally:
        spool.close()
    assert str(raised.value) == "HTML source changed between indexing and serialization"


def _targets_as_sources(doc):
    """Every unit translated by itself, codes included."""
    for unit in doc.data.values():
        unit.target = unit.source
        if unit.tags is not None:
            unit.tags.target_parts = list(unit.tags.source_parts)
            unit.tags.target_tag_map = dict(unit.tags.source_tag_map)
    return doc


def test_phrasing_elements_are_written_back_where_they_stood(tmp_path):
    source = tmp_path / "page.html"
    source.write_text(
        "<html><body><p>Edit <tt>/etc/passwd</tt> as <font color=red>root</font> now.</p>"
        "<li>Was <del>old</del><ins>new</ins>, <big>big</big> and <time>today</time>.</li>"
        "</body></html>",
        encoding="utf-8",
    )
    out = tmp_path / "out.html"
    export_html(
        _targets_as_sources(import_html(str(source), "en", "de", progress=False)), out, source
    )
    # html5lib sees the same page: every element in its place, only the language added.
    expected = tree_of(source)
    expected[1]["lang"] = "de"
    assert tree_of(out) == expected


def test_translation_moves_a_phrasing_element_with_its_code(tmp_path):
    source = tmp_path / "page.html"
    source.write_text("<p>Edit <tt>/etc/passwd</tt> now.</p>", encoding="utf-8")
    doc = import_html(str(source), "en", "de", progress=False)
    [unit] = doc.data.values()
    assert unit.source == "Edit {PAVIX_P1}/etc/passwd{PAVIX_P2} now."
    unit.target = "Jetzt {PAVIX_P1}/etc/passwd{PAVIX_P2} bearbeiten."
    unit.tags.target_tag_map = dict(unit.tags.source_tag_map)
    unit.tags.target_parts = [
        TextPart("Jetzt "),
        CodePart("t0"),
        TextPart("/etc/passwd"),
        CodePart("t1"),
        TextPart(" bearbeiten."),
    ]
    out = tmp_path / "out.html"
    export_html(doc, out, source)
    body = html5lib.parse(out.read_text(), treebuilder="etree", namespaceHTMLElements=False)
    [p] = body.iter("p")
    assert (p.text, [(c.tag, c.text, c.tail) for c in p]) == (
        "Jetzt ",
        [("tt", "/etc/passwd", " bearbeiten.")],
    )


@pytest.mark.parametrize("cut", ["<img", "<div", "<a href='x'", "<p>x</p><p", "<p>a<b", "<p>a <i"])
def test_page_cut_inside_a_tag_exports_what_was_imported(tmp_path, cut):
    source = tmp_path / "page.html"
    source.write_text(f"<html><body><p>One</p><p>Two <b>bold</b></p>{cut}", encoding="utf-8")
    doc = import_translated(source, {"One": "Eins", "Two bold": "Zwei fett"})
    before = [unit.source for unit in doc.data.values()]
    out = tmp_path / "out.html"
    export_html(doc, out, source)
    after = import_html(str(out), "de", progress=False)
    assert [unit.source for unit in after.data.values()] == [
        {"One": "Eins", "Two bold": "Zwei fett"}.get(text, text) for text in before
    ]
