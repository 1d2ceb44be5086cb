"""The XLIFF exporter, judged by xmllint, translate-toolkit, lxml and the XLIFF reader."""

import asyncio
import json
import re
import shutil
import subprocess
import threading

import pytest
from lxml import etree
from translate.storage.xliff import xlifffile

from pavix._formats._shared.exporting import run_cancellable_body
from pavix._formats.xliff import writer as xliff_writer
from pavix.data.structure import (
    BaseStructure,
    CodePart,
    Comment,
    Data,
    StreamingStructure,
    Tags,
    TargetData,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.exporters import xliff as exporter
from pavix.importers import import_po, import_po_targets, import_tmx, import_xliff
from pavix.io.atomic import AsyncExportCancelled

T = TranslationStatus
NS = {"x": "urn:oasis:names:tc:xliff:document:1.2"}
IMPORTERS = {"po": import_po, "tmx": import_tmx, "xliff": import_xliff}
PLAIN = {"runtime_placeholders": False, "inline_placeholders": False}


def xmllint(path):
    if shutil.which("xmllint") is None:
        pytest.fail("xmllint is missing: scripts/apt-packages.txt installs libxml2-utils")
    done = subprocess.run(["xmllint", "--noout", str(path)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr


def files(path):
    return etree.parse(str(path)).getroot().findall("x:file", NS)


@pytest.mark.parametrize("kind", ["po", "tmx", "xliff"])
def test_corpus_documents_written_as_xliff(corpus, tmp_path, kind):
    for path in sorted((corpus / kind).iterdir()):
        document = IMPORTERS[kind](str(path), **PLAIN)
        document.source_locale = document.source_locale or "en"
        out = tmp_path / f"{path.name}.xlf"
        exporter.export_xliff(document, out)
        xmllint(out)
        locales = [f.get("target-language") for f in files(out)]
        store = xlifffile(out.read_bytes())
        units = list(document.data.values())
        assert len(store.units) == len(units) * max(1, len(locales)), path.name
        first_file = list(store.units)[: len(units)]
        # translate-toolkit folds white space outside xml:space="preserve"; lxml reads exactly.
        assert [" ".join(u.source.split()) for u in first_file] == [
            " ".join(u.source.split()) for u in units
        ]
        sources = files(out)[0].findall(".//x:source", NS)
        assert ["".join(s.itertext()) for s in sources] == [u.source for u in units]
        assert [[n for n in u.getnotes().split("\n") if n] for u in first_file] == [
            [c.context for c in u.comments if c.context] for u in units
        ]
        back = import_xliff(str(out), **PLAIN)
        assert len(back.data) >= len(units)


def rich_unit():
    return Data(
        "Hello bold world",
        "Hallo fett Welt",
        {"fr": TargetData("Bonjour", T.REVIEWED)},
        tags=Tags(
            {
                "b1": TieData("b1", TieType.B_OPEN, pair_id="p1"),
                "b2": TieData("b2", TieType.B_CLOSE, pair_id="p1"),
                "c1": TieData("c1", TieType.BR),
            },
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
        status=T.APPROVED,
        comments=[Comment("a & <note>"), Comment("")],
        extensions={"space": "preserve", "data_type": "html"},
    )


def test_file_and_trans_unit_layout(tmp_path):
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u1": rich_unit()})
    out = tmp_path / "x.xlf"
    exporter.export_xliff(doc, out)
    xmllint(out)
    assert out.read_text() == (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">\n'
        '  <file original="pavix" datatype="html" source-language="en" target-language="de">\n'
        "    <header/>\n"
        "    <body>\n"
        '      <trans-unit id="u1" xml:space="preserve">\n'
        '        <source>Hello <bx id="b1" rid="p1"/>bold<ex id="b2" rid="p1"/> world<x id="c1"/>'
        "</source>\n"
        '        <target state="final">Hallo fett Welt</target>\n'
        "        <note>a &amp; &lt;note&gt;</note>\n"
        "      </trans-unit>\n"
        "    </body>\n"
        "  </file>\n"
        "</xliff>\n"
    )
    back = import_xliff(str(out))
    unit = next(iter(back.data.values()))
    kinds = [
        unit.tags.source_tag_map[p.ref].original_name
        for p in unit.tags.source_parts
        if isinstance(p, CodePart)
    ]
    assert kinds == ["bx", "ex", "x"]
    assert [c.context for c in unit.comments] == ["a & <note>"]


@pytest.mark.parametrize(
    ("status", "state"),
    [
        (T.APPROVED, "final"),
        (T.REVIEWED, "x-reviewed"),
        (T.TRANSLATED, "translated"),
        (T.NEW, "new"),
        (T.DRAFT, "x-draft"),
        (T.REJECTED, "x-rejected"),
        (T.UNKNOWN, None),
    ],
)
def test_status_to_state(tmp_path, status, state):
    doc = BaseStructure(
        source_locale="en", target_locale="de", data={"u": Data("s", "t", status=status)}
    )
    exporter.export_xliff(doc, tmp_path / "x.xlf")
    target = files(tmp_path / "x.xlf")[0].find(".//x:target", NS)
    assert target.get("state") == state


@pytest.mark.parametrize(
    ("target_locale", "unit", "expected"),
    [
        pytest.param(
            "de",
            Data("s", "entry", {"de": TargetData("entry", T.UNKNOWN)}, status=T.NEW),
            ("entry", "new"),
            id="entry-of-the-locale-equal-to-the-legacy-target",
        ),
        pytest.param(
            "de",
            Data("s", "legacy", {"de": TargetData(None)}),
            None,
            id="entry-without-text-suppresses",
        ),
        pytest.param(
            "de",
            Data("s", "legacy", {"fr": TargetData("fr")}, status=T.DRAFT),
            ("legacy", "x-draft"),
            id="legacy-when-locale-missing",
        ),
        pytest.param(
            "de",
            Data("s", None, {"fr": TargetData("French")}),
            None,
            id="other-locale-never-under-de",
        ),
        pytest.param(
            None,
            Data("s", None, {"fr": TargetData("French", T.REVIEWED)}),
            ("French", "x-reviewed"),
            id="lone-entry-without-locale",
        ),
        pytest.param("de", Data("s", ""), ("", None), id="empty-legacy-target"),
    ],
)
def test_target_choice(tmp_path, target_locale, unit, expected):
    out = tmp_path / "x.xlf"
    exporter._export_xliff_single(
        BaseStructure(source_locale="en", target_locale=target_locale, data={"u": unit}),
        out,
        False,
        None,
    )
    target = files(out)[0].find(".//x:target", NS)
    if expected is None:
        assert target is None
    else:
        assert ((target.text or ""), target.get("state")) == expected


def streaming(pairs, target_locale=None, target_locales=()):
    return StreamingStructure(
        source_locale="en",
        target_locale=target_locale,
        items=iter(pairs),
        target_locales=target_locales,
    )


def test_one_file_per_locale_for_a_document_without_target_locale(tmp_path):
    pairs = [
        ("a", Data("one", targets={"de": TargetData("eins"), "fr": TargetData("un")})),
        ("b", Data("two", targets={"fr": TargetData("deux")})),
    ]
    for document in (
        streaming(pairs),
        BaseStructure(source_locale="en", target_locale=None, data=dict(pairs)),
    ):
        out = tmp_path / "x.xlf"
        exporter.export_xliff(document, out)
        xmllint(out)
        got = [
            (f.get("target-language"), [t.text for t in f.findall(".//x:target", NS)])
            for f in files(out)
        ]
        assert got == [("de", ["eins"]), ("fr", ["un", "deux"])]


def test_stream_without_any_locale_is_written_from_the_spool(tmp_path):
    out = tmp_path / "x.xlf"
    exporter.export_xliff(streaming([("a", Data("one", "legacy"))]), out)
    (single,) = files(out)
    assert single.get("target-language") is None and single.get("original") == "pavix"
    assert single.find(".//x:target", NS).text == "legacy"


@pytest.mark.parametrize("kind", ["po", "tmx", "xliff"])
def test_a_document_naming_no_locale_is_written_as_its_split_would_write_it(corpus, tmp_path, kind):
    # An in-memory document without a target locale whose units hold no per-locale target is
    # written whole; a stream of the same units is always split through spool files first.
    # Both must give the same file.
    for path in sorted((corpus / kind).iterdir()):
        read = IMPORTERS[kind](str(path))
        whole, split = tmp_path / "whole.xlf", tmp_path / "split.xlf"
        document = BaseStructure(source_locale="en", target_locale=None, data=read.data)
        exporter.export_xliff(document, whole)
        exporter.export_xliff(streaming(list(read.data.items())), split)
        assert whole.read_bytes() == split.read_bytes(), path.name


@pytest.mark.parametrize(
    ("document", "targets"),
    [
        (lambda data: BaseStructure("en", None, data), None),
        (lambda data: BaseStructure("en", None, data), "de"),
        (lambda data: streaming(list(data.items())), None),
    ],
)
def test_a_document_in_memory_is_never_spooled(tmp_path, monkeypatch, document, targets):
    # Spool files are for a stream, known only once read; a document in memory is split in
    # memory, whether or not its units hold per-locale targets.
    def refused(*_args, **_kwargs):
        raise AssertionError("split by locale")

    monkeypatch.setattr(xliff_writer, "StreamingTargetSplit", refused)
    made = {"a": Data("one", "eins"), "b": Data("two")}
    if targets:
        made = {"a": Data("one", targets={targets: TargetData("eins")}), "b": Data("two")}
    out = tmp_path / "x.xlf"
    written = document(made)
    if type(written) is StreamingStructure:
        with pytest.raises(AssertionError, match="split by locale"):
            exporter.export_xliff(written, out)
        return
    exporter.export_xliff(written, out)
    ((language, texts),) = [
        (f.get("target-language"), [t.text for t in f.findall(".//x:target", NS)])
        for f in files(out)
    ]
    assert (language, texts) == (targets, ["eins"])


def test_a_refused_unit_of_a_document_naming_no_locale_names_its_target_locale(corpus, tmp_path):
    # A target of the Arabic catalogue holds a placeholder its source lacks: the refusal names
    # the unit and the locale of the target, and no file is left behind.
    po = corpus / "po"
    targets = {locale: po / f"glib20.{locale}.po" for locale in ("ar", "fr")}
    document = import_po_targets(str(po / "glib20.ar.po"), targets, "en", progress=False)
    out = tmp_path / "x.xlf"
    with pytest.raises(ValueError, match='unit "po-143", target "ar": translated target'):
        exporter.export_xliff(document, out)
    assert not out.exists()


@pytest.mark.parametrize(
    ("resources", "expected"),
    [
        (["a", "a", "b", "a"], [("a", 2), ("b", 1), ("a", 1)]),
        ([None, "a", None], [("pavix", 1), ("a", 1), ("pavix", 1)]),
        (["", ""], [("pavix", 2)]),
        ([], [("pavix", 0)]),
    ],
)
def test_group_by_resource(tmp_path, resources, expected):
    data = {}
    for index, resource in enumerate(resources):
        extensions = {} if resource is None else {"resource": resource}
        data[f"u{index}"] = Data(f"s{index}", "t", extensions=extensions)
    doc = BaseStructure(source_locale="en", target_locale="de", data=data)
    exporter.export_xliff(doc, tmp_path / "x.xlf", group_by_resource=True)
    got = [
        (f.get("original"), len(f.findall(".//x:trans-unit", NS)))
        for f in files(tmp_path / "x.xlf")
    ]
    assert got == expected


def test_xliff_targets_writes_each_document_with_its_own_locale(tmp_path):
    documents = {
        "de": BaseStructure(source_locale="en", target_locale="de", data={"a": Data("s", "de")}),
        "xx": BaseStructure(source_locale="en", target_locale="fr", data={"a": Data("s", "fr")}),
    }
    exporter.export_xliff_targets(documents, tmp_path / "x.xlf")
    assert [f.get("target-language") for f in files(tmp_path / "x.xlf")] == ["de", "fr"]
    exporter.export_xliff_targets({}, tmp_path / "empty.xlf")
    assert (
        (tmp_path / "empty.xlf")
        .read_text()
        .endswith('<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">\n</xliff>\n')
    )
    with pytest.raises(TypeError):
        exporter.export_xliff_targets([("de", documents["de"])], tmp_path / "bad.xlf")
    with pytest.raises(TypeError):
        exporter.export_xliff_targets({"de": streaming([])}, tmp_path / "bad.xlf")


@pytest.mark.parametrize(
    ("data", "shown"),
    [
        (Data("a\x01b"), "U+0001"),
        (Data("a\x00b"), "U+0000"),
        (Data("ok", "bad\uffff"), "U+FFFF"),
        (Data("ok", comments=[Comment("\ufffe")]), "U+FFFE"),
        (Data("ok", extensions={"space": "\x1b"}), "U+001B"),
        (Data("a\udc00b"), "lone surrogate"),
    ],
)
def test_xml_illegal_characters_name_the_unit(tmp_path, data, shown):
    target = tmp_path / "x.xlf"
    target.write_text("old")
    doc = BaseStructure(source_locale="en", target_locale="de", data={"bad unit": data})
    pattern = re.escape("XLIFF unit 'bad unit' contains ") + ".*" + re.escape(shown)
    with pytest.raises(ValueError, match=pattern):
        exporter.export_xliff(doc, target)
    assert target.read_text() == "old" and [p.name for p in tmp_path.iterdir()] == ["x.xlf"]


def test_stale_parts_and_missing_codes(tmp_path):
    codes = {"c": TieData("c", TieType.BR)}
    doc = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={
            "stale": Data("abc", tags=Tags(codes, {}, [TextPart("ab"), CodePart("c")], [])),
            "missing": Data(
                "ab", tags=Tags({}, {}, [TextPart("a"), CodePart("zz"), TextPart("b")], [])
            ),
            "target": Data(
                "s",
                "t",
                tags=Tags({}, {"c": TieData("c", TieType.BR)}, [], [TextPart("t"), CodePart("c")]),
            ),
        },
    )
    exporter.export_xliff(doc, tmp_path / "x.xlf", resolve_placeholders=False)
    text = (tmp_path / "x.xlf").read_text()
    assert "<source>abc</source>" in text and "<source>ab</source>" in text
    assert '<target>t<x id="c"/></target>' in text


def test_cancelled_body_reports_through_the_helper(tmp_path):
    target = tmp_path / "x.xlf"
    target.write_text("old")
    event = threading.Event()
    event.set()
    for document in (
        BaseStructure(source_locale="en", target_locale="de", data={"u": Data("x")}),
        streaming([("u", Data("x", targets={"de": TargetData("y")}))]),
    ):
        with pytest.raises(AsyncExportCancelled):
            run_cancellable_body(
                exporter._export_xliff, document, target, False, cancellation=event
            )
    assert target.read_text() == "old" and [p.name for p in tmp_path.iterdir()] == ["x.xlf"]
    exporter._export_xliff(
        BaseStructure(source_locale="en", target_locale="de", data={}),
        tmp_path / "new" / "x.xlf",
        False,
        event,
    )
    assert not (tmp_path / "new").exists()


def test_async_twins(tmp_path):
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u1": rich_unit()})
    exporter.export_xliff(doc, tmp_path / "sync.xlf")
    asyncio.run(exporter.export_xliff_async(doc, tmp_path / "async.xlf"))
    assert (tmp_path / "sync.xlf").read_bytes() == (tmp_path / "async.xlf").read_bytes()
    asyncio.run(exporter.export_xliff_targets_async({"de": doc}, tmp_path / "targets.xlf"))
    assert (tmp_path / "targets.xlf").read_bytes() == (tmp_path / "sync.xlf").read_bytes()

    target = tmp_path / "slow.xlf"
    target.write_text("old")
    started, release = threading.Event(), threading.Event()

    def items():
        yield "a", Data("first")
        started.set()
        release.wait()
        yield "b", Data("second")

    slow = StreamingStructure(source_locale="en", target_locale="de", items=items())

    async def main():
        task = asyncio.ensure_future(exporter.export_xliff_async(slow, target))
        await asyncio.get_running_loop().run_in_executor(None, started.wait)
        task.cancel()
        await asyncio.sleep(0)
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(main())
    assert target.read_text() == "old"
    assert sorted(p.name for p in tmp_path.iterdir()) == [
        "async.xlf",
        "slow.xlf",
        "sync.xlf",
        "targets.xlf",
    ]


def test_from_json_dump(tmp_path):
    dump = {
        "source_locale": "en",
        "target_locale": "de",
        "data": {"u": {"source": "Hi", "target": "Hallo"}},
    }
    source = tmp_path / "dump.json"
    source.write_text(json.dumps(dump))
    exporter.export_xliff_from_json(source, tmp_path / "a.xlf")
    asyncio.run(exporter.export_xliff_from_json_async(source, tmp_path / "b.xlf"))
    assert (tmp_path / "a.xlf").read_bytes() == (tmp_path / "b.xlf").read_bytes()
    store = xlifffile((tmp_path / "a.xlf").read_bytes())
    assert [(u.source, u.target) for u in store.units] == [("Hi", "Hallo")]


@pytest.mark.parametrize("target_locale", ["de", None])
@pytest.mark.parametrize(("flag", "expected"), [(True, "Hello %s"), (False, "Hello {PAVIX_P1}")])
def test_resolve_placeholders_switch(tmp_path, flag, expected, target_locale):
    from pavix import placeholders

    projected = placeholders.project_data(Data("Hello %s", "Hallo %s"))
    doc = BaseStructure(source_locale="en", target_locale=target_locale, data={"u": projected})
    exporter.export_xliff(doc, tmp_path / "x.xlf", resolve_placeholders=flag)
    source = files(tmp_path / "x.xlf")[0].find(".//x:source", NS)
    assert "".join(source.itertext()) == expected


def test_corpus_xliff_reads_back_equal(corpus, tmp_path):
    """Grouped by resource, every unit comes back as it was read, except the `restype`
    attribute, which the writer does not carry."""
    (path,) = sorted((corpus / "xliff").iterdir())
    document = import_xliff(str(path))
    exporter.export_xliff(document, tmp_path / "again.xlf", group_by_resource=True)
    back = import_xliff(str(tmp_path / "again.xlf"))
    for unit in document.data.values():
        unit.extensions.pop("xliff_restype", None)
    assert back.data == document.data
