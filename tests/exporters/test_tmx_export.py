"""The TMX exporter, judged by xmllint, translate-toolkit, lxml and the TMX reader."""

import asyncio
import json
import re
import shutil
import subprocess
import threading

import polib
import pytest
from lxml import etree
from translate.storage.tmx import tmxfile

import pavix.parse
from pavix._formats._shared.exporting import run_cancellable_body
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    StreamingStructure,
    Tags,
    TargetData,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.exporters import tmx as exporter
from pavix.importers import import_po, import_tmx, import_xliff
from pavix.io.atomic import AsyncExportCancelled
from pavix.parse import write

IMPORTERS = {"po": import_po, "tmx": import_tmx, "xliff": import_xliff}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def xmllint(path):
    if shutil.which("xmllint") is None:
        pytest.fail("xmllint is missing: scripts/apt-packages.txt installs libxml2-utils")
    done = subprocess.run(["xmllint", "--noout", str(path)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr


def comparable(data, target_locale):
    """What a TMX file keeps of a unit: source, targets by locale, notes and status."""
    targets = {locale: t.text for locale, t in data.targets.items() if t.text is not None}
    if target_locale is not None and data.target is not None:
        targets = {target_locale: data.target, **targets}
    return data.source, targets, [c.context for c in data.comments if c.context]


PLAIN = {"runtime_placeholders": False, "inline_placeholders": False}


# A catalogue is written in its catalogue-keeping form: test_po_catalogue_round_trips.py.
@pytest.mark.parametrize("kind", ["tmx", "xliff"])
def test_corpus_documents_written_as_tmx(corpus, tmp_path, kind):
    for path in sorted((corpus / kind).iterdir()):
        document = IMPORTERS[kind](str(path), **PLAIN)
        # A catalogue names no source language; the TMX reader needs one to find the source.
        document.source_locale = document.source_locale or "en"
        out = tmp_path / f"{path.name}.tmx"
        if document.target_locale is None and any(
            u.target is not None and not u.targets for u in document.data.values()
        ):
            # A translation with no locale to be written under is refused, not dropped.
            with pytest.raises(ValueError, match="set the document's target_locale"):
                exporter.export_tmx(document, out)
            assert not out.exists()
            document.target_locale = "xx"
        exporter.export_tmx(document, out)
        xmllint(out)
        expected = [comparable(u, document.target_locale) for u in document.data.values()]
        store = tmxfile(out.read_bytes())
        assert [u.source for u in store.units] == [e[0] for e in expected], path.name
        firsts = [next(iter(e[1].values()), None) for e in expected]
        assert [u.target or None for u in store.units] == [t or None for t in firsts]
        back = import_tmx(str(out), **PLAIN)
        assert len(back.data) == len(document.data)
        for unit_id, original in document.data.items():
            written = back.data[original.extensions.get("unit_id", unit_id) or unit_id]
            assert written.source == original.source, unit_id
            assert written.status == original.status, unit_id
            assert [c.context for c in written.comments] == expected_notes(original), unit_id


def expected_notes(data):
    return [c.context for c in data.comments if c.context]


def rich_document():
    bold_open = TieData("b1", TieType.B_OPEN, pair_id="p1", order=1)
    bold_close = TieData("b2", TieType.B_CLOSE, pair_id="p1", order=2)
    line = TieData("c1", TieType.BR, order=3)
    unit = Data(
        "Hello bold world",
        "Hallo fett Welt",
        {"fr": TargetData("Bonjour", TranslationStatus.REVIEWED)},
        tags=Tags(
            {"b1": bold_open, "b2": bold_close, "c1": line},
            {},
            [
                TextPart("Hello "),
                CodePart("b1"),
                TextPart("bold"),
                CodePart("b2"),
                TextPart(" world"),
                CodePart("c1"),
            ],
            [],
        ),
        meta=Meta(created="20240101T000000Z", usage_count=0, extensions={"change_id": "me"}),
        status=TranslationStatus.TRANSLATED,
        comments=[
            Comment("a note & <more>", origin=Origin(system="sys", creator_id="ann")),
            Comment("", origin=Origin(project="proj")),
        ],
        previous_context=AdjacentContext("u0", "before", None),
        extensions={"property.domain": "legal", "property.empty": ""},
    )
    return BaseStructure(
        source_locale="en",
        target_locale="de",
        data={"u1": unit, "u2": Data("plain", extensions={"unit_id": ""})},
        export_timestamp="20240102T000000Z",
        extensions={"tool_name": "tool", "property.client": "acme", "admin_locale": "en-GB"},
    )


def test_layout_header_units_properties_notes_and_codes(tmp_path):
    out = tmp_path / "rich.tmx"
    exporter.export_tmx(rich_document(), out)
    xmllint(out)
    text = out.read_text()
    assert text.startswith('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4">\n  <header')
    assert text.endswith("\n  </body>\n</tmx>\n")
    root = etree.fromstring(out.read_bytes())
    header = root.find("header")
    assert dict(header.attrib) == {
        "creationtool": "tool",
        "creationtoolversion": "0.1",
        "segtype": "sentence",
        "o-tmf": "pavix",
        "adminlang": "en-GB",
        "srclang": "en",
        "datatype": "text",
        "creationdate": "20240102T000000Z",
    }
    assert [(p.get("type"), p.text) for p in header] == [("client", "acme")]
    first, second = root.find("body")
    assert dict(first.attrib) == {
        "tuid": "u1",
        "creationdate": "20240101T000000Z",
        "creationid": "ann",
        "changeid": "me",
        "usagecount": "0",
    }
    assert [(p.get("type"), p.text) for p in first.findall("prop")] == [
        ("x-status", "translated"),
        ("x-previous-id", "u0"),
        ("x-previous-source-text", "before"),
        ("x-project", "proj"),
        ("x-system", "sys"),
        ("domain", "legal"),
    ]
    assert [n.text for n in first.findall("note")] == ["a note & <more>"]
    assert [t.get(XML_LANG) for t in first.findall("tuv")] == ["en", "de", "fr"]
    seg = first.find("tuv/seg")
    assert [(c.tag, dict(c.attrib)) for c in seg] == [
        ("bpt", {"i": "0", "type": "b.open"}),
        ("ept", {"i": "0"}),
        ("ph", {"x": "3", "type": "br.standalone"}),
    ]
    assert "".join(seg.itertext()).startswith("Hello ")
    assert second.get("tuid") is None and second.findall("prop") == []
    assert '      <tuv xml:lang="en">\n        <seg>plain</seg>\n      </tuv>\n    </tu>' in text


def test_written_codes_read_back(tmp_path):
    out = tmp_path / "codes.tmx"
    exporter.export_tmx(rich_document(), out)
    back = import_tmx(str(out))
    unit = back.data["u1"]
    texts = [p.value for p in unit.tags.source_parts if isinstance(p, TextPart)]
    assert texts == ["Hello ", "bold", " world"]
    kinds = [
        unit.tags.source_tag_map[p.ref].original_name
        for p in unit.tags.source_parts
        if isinstance(p, CodePart)
    ]
    assert kinds == ["bpt", "ept", "ph"]
    assert unit.targets["fr"].text == "Bonjour"


def hi_codes(closing_key="p1", extra_open=False):
    codes = {
        "h1": TieData("h1", TieType.B_OPEN, {"type": "bold"}, pair_id="p1", original_name="hi"),
        "h2": TieData("h2", TieType.B_CLOSE, pair_id=closing_key, original_name="hi"),
    }
    parts = [TextPart("a"), CodePart("h1"), TextPart("b"), CodePart("h2"), TextPart("c")]
    if extra_open:
        parts = parts[:3]
    return parts, codes


@pytest.mark.parametrize(
    ("parts_and_codes", "text", "expected"),
    [
        (hi_codes(), "abc", '<seg>a<hi type="bold">b</hi>c</seg>'),
        (([], {"x": TieData("x", TieType.BR)}), "a<b", "<seg>a&lt;b</seg>"),
        (([TextPart("ab")], {}), "abc", "<seg>abc</seg>"),  # stale parts: plain text
        (([], {}), "", "<seg></seg>"),
        (
            ([TextPart("a"), CodePart("missing"), TextPart("b")], {}),
            "ab",
            "<seg>ab</seg>",
        ),
        (
            (
                [CodePart("s")],
                {
                    "s": TieData(
                        "s",
                        TieType.B_OPEN,
                        {"i": "7", "x": "9"},
                        pair_id="q",
                        original_name="bpt",
                        original_text="<b>",
                    )
                },
            ),
            "",
            '<seg><bpt i="0" x="9">&lt;b&gt;</bpt></seg>',
        ),
    ],
)
def test_segments(tmp_path, parts_and_codes, text, expected):
    parts, codes = parts_and_codes
    unit = Data(text, tags=Tags(codes, {}, parts, []))
    doc = BaseStructure(source_locale="en", target_locale=None, data={"u": unit})
    exporter.export_tmx(doc, tmp_path / "x.tmx", resolve_placeholders=False)
    written = (tmp_path / "x.tmx").read_text()
    assert written[written.index("<seg>") : written.index("</seg>") + 6] == expected


@pytest.mark.parametrize(
    ("parts_and_codes", "message"),
    [
        (hi_codes(closing_key="other"), "TMX inline pair 'other' is not properly nested"),
        (hi_codes(extra_open=True), "TMX inline pair 'p1' is not closed"),
    ],
)
def test_broken_pairs(tmp_path, parts_and_codes, message):
    parts, codes = parts_and_codes
    text = "".join(p.value for p in parts if isinstance(p, TextPart))
    doc = BaseStructure(
        source_locale="en",
        target_locale=None,
        data={"u": Data(text, tags=Tags(codes, {}, parts, []))},
    )
    with pytest.raises(ValueError, match=message):
        exporter.export_tmx(doc, tmp_path / "x.tmx", resolve_placeholders=False)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("data", "shown"),
    [
        (Data("a\x01b"), "U+0001"),
        (Data("a\x00b"), "U+0000"),
        (Data("ok", "bad\uffff"), "U+FFFF"),
        (Data("ok", comments=[Comment("\ufffe")]), "U+FFFE"),
        (Data("ok", extensions={"property.x": "\x0b"}), "U+000B"),
        (Data("a\ud800b"), "lone surrogate"),
    ],
)
def test_xml_illegal_characters_name_the_unit(tmp_path, data, shown):
    target = tmp_path / "x.tmx"
    target.write_text("old")
    doc = BaseStructure(source_locale="en", target_locale="de", data={"bad unit": data})
    with pytest.raises(
        ValueError, match=re.escape("TMX unit 'bad unit' contains ") + ".*" + re.escape(shown)
    ):
        exporter.export_tmx(doc, target)
    assert target.read_text() == "old" and [p.name for p in tmp_path.iterdir()] == ["x.tmx"]


def test_tab_line_feed_and_carriage_return_are_kept(tmp_path):
    doc = BaseStructure(source_locale="en", target_locale=None, data={"u": Data("a\tb\nc\rd")})
    exporter.export_tmx(doc, tmp_path / "x.tmx")
    seg = etree.parse(str(tmp_path / "x.tmx")).find("body/tu/tuv/seg")
    assert seg.text == "a\tb\nc\rd"


def test_cancelled_tmx_body_reports_through_the_helper(tmp_path):
    target = tmp_path / "x.tmx"
    target.write_text("old")
    event = threading.Event()
    event.set()
    doc = BaseStructure(source_locale="en", target_locale=None, data={"u": Data("x")})
    exporter._export_tmx(doc, target, event)  # the body ends quietly ...
    with pytest.raises(AsyncExportCancelled):  # ... and the helper reports it
        run_cancellable_body(exporter._export_tmx, doc, target, cancellation=event)
    assert target.read_text() == "old" and [p.name for p in tmp_path.iterdir()] == ["x.tmx"]


def test_async_tmx_export_and_its_cancellation(tmp_path):
    doc = rich_document()
    exporter.export_tmx(doc, tmp_path / "sync.tmx")
    asyncio.run(exporter.export_tmx_async(doc, tmp_path / "async.tmx"))
    assert (tmp_path / "sync.tmx").read_bytes() == (tmp_path / "async.tmx").read_bytes()

    target = tmp_path / "slow.tmx"
    target.write_text("old")
    started, release = threading.Event(), threading.Event()

    def items():
        yield "a", Data("first")
        started.set()
        release.wait()
        yield "b", Data("second")

    slow = StreamingStructure(source_locale="en", target_locale=None, items=items())

    async def main():
        task = asyncio.ensure_future(exporter.export_tmx_async(slow, target))
        await asyncio.get_running_loop().run_in_executor(None, started.wait)
        task.cancel()
        await asyncio.sleep(0)
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(main())
    assert target.read_text() == "old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["async.tmx", "slow.tmx", "sync.tmx"]


def test_from_json_dump(tmp_path):
    dump = {
        "source_locale": "en",
        "target_locale": "de",
        "data": {"u": {"source": "Hello", "target": "Hallo"}},
    }
    source = tmp_path / "dump.json"
    source.write_text(json.dumps(dump))
    exporter.export_tmx_from_json(source, tmp_path / "out.tmx")
    store = tmxfile((tmp_path / "out.tmx").read_bytes())
    assert [(u.source, u.target) for u in store.units] == [("Hello", "Hallo")]


@pytest.mark.parametrize(("flag", "expected"), [(True, "Hello %s"), (False, "Hello {PAVIX_P1}")])
def test_resolve_placeholders_switch(tmp_path, flag, expected):
    from pavix import placeholders

    projected = placeholders.project_data(Data("Hello %s", "Hallo %s"))
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u": projected})
    exporter.export_tmx(doc, tmp_path / "x.tmx", resolve_placeholders=flag)
    seg = etree.parse(str(tmp_path / "x.tmx")).find("body/tu/tuv/seg")
    assert "".join(seg.itertext()) == expected


def test_corpus_tmx_reads_back_equal(corpus, tmp_path):
    """Inline codes, properties, notes and statuses included."""
    (path,) = sorted((corpus / "tmx").iterdir())
    document = import_tmx(str(path))
    exporter.export_tmx(document, tmp_path / "again.tmx")
    back = import_tmx(str(tmp_path / "again.tmx"))
    assert back.data == document.data
    assert back.extensions == document.extensions


@pytest.mark.parametrize(
    ("props", "expected"),
    [
        ('<prop type="x-context">menu</prop>', ["menu"]),
        ('<prop type="x-context">a</prop><prop type="x-context">verb</prop>', ["verb"]),
        ('<prop type="x-context">menu</prop><note>a note</note>', ["menu"]),
        ("<note>only a note</note>", []),
        ("", []),
    ],
)
def test_context_property_is_written_back(tmp_path, props, expected):
    source = tmp_path / "in.tmx"
    source.write_text(
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4"><header creationtool="t"'
        ' creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en" srclang="en"'
        f' datatype="plaintext"/><body><tu tuid="a">{props}<tuv xml:lang="en"><seg>File</seg>'
        '</tuv><tuv xml:lang="de"><seg>Datei</seg></tuv></tu></body></tmx>',
        encoding="utf-8",
    )
    out = tmp_path / "out.tmx"
    exporter.export_tmx(import_tmx(str(source)), out)
    xmllint(out)
    written = etree.parse(str(out)).getroot().iter("prop")
    assert [p.text for p in written if p.get("type") == "x-context"] == expected
    (unit,) = import_tmx(str(out)).data.values()
    assert {c.context_key for c in unit.comments} - {None} == set(expected)


PLURAL_GROUP = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="a"
 source-language="en" target-language="de" datatype="po"><body>
<group id="g1" restype="x-gettext-plurals">
<trans-unit id="g1[0]"><source>%d file</source><target>%d Datei</target></trans-unit>
<trans-unit id="g1[1]"><source>%d files</source><target>%d Dateien</target></trans-unit>
</group>
<trans-unit id="s"><source>Save</source><target>Sichern</target></trans-unit>
</body></file></xliff>
"""


def test_an_xliff_plural_group_keeps_its_plural_link_through_tmx(tmp_path):
    original = tmp_path / "in.xlf"
    original.write_text(PLURAL_GROUP, encoding="utf-8")
    write.tmx(pavix.parse.xliff(str(original)), str(tmp_path / "out.tmx"))
    write.po(pavix.parse.tmx(str(tmp_path / "out.tmx")), str(tmp_path / "back.po"))
    entries = [e for e in polib.pofile(str(tmp_path / "back.po")) if e.msgid]
    assert [(e.msgid, e.msgid_plural, e.msgstr, e.msgstr_plural) for e in entries] == [
        ("%d file", "%d files", "", {0: "%d Datei", 1: "%d Dateien"}),
        ("Save", "", "Sichern", {}),
    ]
