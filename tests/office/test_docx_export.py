"""Word documents back with their translations: python-docx and lxml read what export_docx
wrote, the entries it did not rewrite are the source's own, and paragraphs keep their runs."""

from __future__ import annotations

import base64
import io
import zipfile

import docx
import pytest
from docx.shared import Inches
from lxml import etree
from office_packages import W, docx_package, word_body

import pavix.exporters
from pavix.data.structure import Data, TargetData
from pavix.exporters import docx as docx_exporter
from pavix.office import (
    ExtraTranslationPolicy,
    MissingTranslationPolicy,
    OfficeExportOptions,
    OfficePackageError,
    OfficeReinsertionError,
    export_docx,
    import_docx,
)

PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="
)
NS = {"w": W}
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"


def translated(text: str) -> str:
    return "«" + text[::-1] + "» ü"


@pytest.fixture
def word_file(tmp_path):
    """A document with styled runs, a table, a header and footer and a described picture."""
    document = docx.Document()
    document.sections[0].header.paragraphs[0].text = "Quarterly report"
    document.sections[0].footer.paragraphs[0].text = "Confidential"
    paragraph = document.add_paragraph("Open the ")
    paragraph.add_run("settings").bold = True
    paragraph.add_run(" page")
    document.add_paragraph("   ")
    table = document.add_table(rows=1, cols=2)
    table.rows[0].cells[0].text = "Left cell"
    table.rows[0].cells[1].text = "Right cell"
    document.add_picture(io.BytesIO(PNG), width=Inches(1))
    picture = document.inline_shapes[0]._inline.docPr
    picture.set("descr", "A red pixel")
    document.add_paragraph("Last words")
    path = tmp_path / "source.docx"
    document.save(path)
    return path


def translate_all(document):
    for unit in document.data.values():
        unit.target = translated(unit.source)
    return document


def test_round_trip_puts_every_translation_where_python_docx_reads_it(word_file, tmp_path):
    document = translate_all(import_docx(word_file, "en", "de", progress=False))
    output = tmp_path / "out.docx"
    result = export_docx(document, output)

    assert result.units_written == len(document.data)
    assert result.warnings == ()
    again = import_docx(output, "de", progress=False)
    assert list(again.data) == list(document.data)
    assert [u.source for u in again.data.values()] == [u.target for u in document.data.values()]

    written = docx.Document(output)
    body = [p.text for p in written.paragraphs if p.text.strip()]
    assert body == [translated("Open the settings page"), translated("Last words")]
    cells = [c.text for c in written.tables[0].rows[0].cells]
    assert cells == [translated("Left cell"), translated("Right cell")]
    section = written.sections[0]
    assert section.header.paragraphs[0].text == translated("Quarterly report")
    assert section.footer.paragraphs[0].text == translated("Confidential")
    # The picture's description is written back too.
    assert written.inline_shapes[0]._inline.docPr.get("descr") == translated("A red pixel")
    # The styled run keeps its properties; the translation sits in the first run.
    runs = written.paragraphs[0].runs
    assert [r.text for r in runs] == [translated("Open the settings page"), "", ""]
    assert runs[1].bold


@pytest.mark.parametrize("explicit", [False, True], ids=["document-locale", "argument"])
def test_the_selected_locales_target_is_the_translation(word_file, tmp_path, explicit):
    """Translations held only in Data.targets go in for the document's selected locale."""
    document = import_docx(word_file, "en", "de", progress=False)
    for unit in document.data.values():
        unit.targets = {
            "fr": TargetData("faux"),
            "de": TargetData(translated(unit.source)),
        }
    output = tmp_path / "out.docx"
    export_docx(document, output, target_locale="de" if explicit else None)
    body = [p.text for p in docx.Document(output).paragraphs if p.text.strip()]
    assert body == [translated("Open the settings page"), translated("Last words")]


def test_untouched_entries_are_the_source_entries(word_file, tmp_path):
    with zipfile.ZipFile(word_file, "a") as package:
        package.comment = b"kept with the package"
    document = import_docx(word_file, "en", "de", progress=False)
    document.data["docx:body:p/0"].target = "Öffnen"
    output = tmp_path / "out.docx"
    result = export_docx(document, output)
    assert result.output_bytes == output.stat().st_size

    with zipfile.ZipFile(word_file) as source, zipfile.ZipFile(output) as written:
        assert written.testzip() is None
        before, after = source.infolist(), written.infolist()
        assert [i.filename for i in after] == [i.filename for i in before]
        assert written.comment == source.comment
        for old, new in zip(before, after, strict=True):
            metadata = ("date_time", "compress_type", "external_attr", "create_system", "comment")
            assert [getattr(new, k) for k in metadata] == [getattr(old, k) for k in metadata]
            if old.filename == "word/document.xml":
                rewritten = written.read(new)
                assert rewritten.startswith(b'<?xml version="1.0" encoding="UTF-8"')
                etree.fromstring(rewritten)  # well-formed
            else:
                assert written.read(new) == source.read(old), old.filename
                assert new.CRC == old.CRC


def test_exporter_module_takes_the_source_third(word_file, tmp_path):
    document = translate_all(import_docx(word_file, "en", "de", progress=False))
    del document.extensions["source_file"]
    by_name = export_docx(document, tmp_path / "a.docx", source_docx=word_file.read_bytes())
    positional = docx_exporter.export_docx(document, tmp_path / "b.docx", word_file.read_bytes())
    assert positional.units_written == by_name.units_written
    assert positional.source_fingerprint == by_name.source_fingerprint
    with zipfile.ZipFile(tmp_path / "a.docx") as a, zipfile.ZipFile(tmp_path / "b.docx") as b:
        assert a.read("word/document.xml") == b.read("word/document.xml")


@pytest.mark.parametrize("source", [None, "", b""])
def test_no_source_and_no_extension_names_the_parameter(word_file, tmp_path, source):
    document = import_docx(word_file, "en", progress=False)
    del document.extensions["source_file"]
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(document, tmp_path / "out.docx", source_docx=source)
    assert str(caught.value) == (
        "DOCX export requires source_docx or document.extensions['source_file']"
    )
    assert list(tmp_path.iterdir()) == [word_file]


def test_empty_source_falls_back_to_the_extension(word_file, tmp_path):
    document = translate_all(import_docx(word_file, "en", progress=False))
    result = export_docx(document, tmp_path / "out.docx", source_docx="")
    assert result.units_written == len(document.data)


# ---- one paragraph ------------------------------------------------------------------------

M = "http://schemas.openxmlformats.org/officeDocument/2006/math"


def _export_one(tmp_path, inner: str, translations: dict[str, str], **options):
    source = tmp_path / "hand.docx"
    source.write_bytes(docx_package(word_body(inner)))
    document = import_docx(source, "en", progress=False)
    for unit_id, text in translations.items():
        document.data.setdefault(unit_id, Data(source="")).target = text
    output = tmp_path / "out.docx"
    result = export_docx(document, output, options=OfficeExportOptions(**options))
    with zipfile.ZipFile(output) as archive:
        return result, etree.fromstring(archive.read("word/document.xml"))


def _texts(element) -> list[tuple[str, str | None]]:
    return [(t.text or "", t.get(XML_SPACE)) for t in element.iterfind(".//w:t", NS)]


@pytest.mark.parametrize(
    ("inner", "translation", "texts", "run_properties"),
    [
        pytest.param(
            "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>One</w:t></w:r><w:r><w:t>two</w:t></w:r>"
            "<w:r><w:rPr><w:i/></w:rPr><w:t>three</w:t></w:r></w:p>",
            "Eins zwei drei",
            [("Eins zwei drei", "preserve"), ("", None), ("", None)],
            ["b", None, "i"],
            id="three-runs",
        ),
        pytest.param(
            "<w:p><w:pPr><w:jc w:val='center'/></w:pPr></w:p><w:p><w:r><w:t>Next</w:t></w:r></w:p>",
            "Neu",
            [("Neu", "preserve"), ("Next", None)],
            [None, None],
            id="empty-paragraph-gains-a-run",
        ),
        pytest.param(
            "<w:p><w:r><w:t>line</w:t></w:r></w:p>",
            "eins\nzwei\tdrei",
            [("eins\nzwei\tdrei", "preserve")],
            [None],
            id="line-feed-and-tab-stay-characters",
        ),
    ],
)
def test_paragraph_keeps_its_runs(tmp_path, inner, translation, texts, run_properties):
    _, root = _export_one(tmp_path, inner, {"docx:body:p/0": translation})
    assert _texts(root) == texts
    first = root.find(".//w:p", NS)
    runs = root.findall(".//w:r", NS)[: len(run_properties)]
    shown = []
    for run in runs:
        properties = run.find("w:rPr", NS)
        shown.append(None if properties is None else etree.QName(properties[0]).localname)
    assert shown == run_properties
    assert first.find("w:r/w:br", NS) is None


@pytest.mark.parametrize(
    ("inner", "translation", "children"),
    [
        pytest.param(
            "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r></w:p>",
            "X\tY",
            ["r", "t", "tab", "t", "r", "r", "t"],
            id="tab-taken-over",
        ),
        pytest.param(
            "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r></w:p>",
            "X",
            ["r", "t", "r", "r", "t"],
            id="tab-the-translation-drops",
        ),
        pytest.param(
            "<w:p><w:r><w:tab/><w:t>a</w:t><w:br w:type='page'/><w:t>b</w:t></w:r></w:p>",
            "\tX\nY\tZ",
            ["r", "t", "tab", "t", "br", "t", "t"],
            id="leading-tab-and-page-break",
        ),
    ],
)
def test_tabs_and_breaks_the_reader_read_are_not_doubled(tmp_path, inner, translation, children):
    # The reader reads tab and break elements as characters of the unit: the translation's
    # characters take their places, so a re-import reads the translation exactly.
    _, root = _export_one(tmp_path, inner, {"docx:body:p/0": translation})
    assert [etree.QName(e).localname for e in root.find(".//w:p", NS).iter()][1:] == children
    again = import_docx(tmp_path / "out.docx", progress=False)
    assert again.data["docx:body:p/0"].source == translation
    if "page" in inner:
        assert root.find(".//w:br", NS).get(f"{{{W}}}type") == "page"


def test_text_box_paragraphs_count_after_their_outer_paragraph(tmp_path):
    inner = (
        "<w:p><w:r><w:t>outer</w:t></w:r><w:r><w:txbxContent>"
        "<w:p><w:r><w:t>inner</w:t></w:r></w:p></w:txbxContent></w:r></w:p>"
        f"<w:p><w:r><m:oMath xmlns:m='{M}'><m:r><m:t>x</m:t></m:r></m:oMath>"
        "<w:t>eq</w:t></w:r></w:p>"
    )
    _, root = _export_one(
        tmp_path, inner, {"docx:body:p/0": "AUSSEN", "docx:body:p/1": "INNEN", "docx:body:p/2": "G"}
    )
    # The outer translation lands in the first text below the outer paragraph and empties
    # the inner one, which the inner paragraph then fills; math text is never touched.
    assert _texts(root) == [("AUSSEN", "preserve"), ("INNEN", "preserve"), ("G", "preserve")]
    assert root.find(f".//{{{M}}}t").text == "x"


@pytest.mark.parametrize(
    "text",
    # A lone surrogate, which UTF-8 cannot encode, is refused before the rewrite: see
    # exporters/test_unencodable_package_units.py.
    ["nul\x00byte", "bell\x07", "form\x0cfeed", "non\ufffechar", "non\uffffchar"],
)
def test_text_xml_cannot_carry_is_refused(tmp_path, text):
    with pytest.raises(OfficeReinsertionError) as caught:
        _export_one(tmp_path, "<w:p><w:r><w:t>x</w:t></w:r></w:p>", {"docx:body:p/0": text})
    assert str(caught.value) == "Unable to serialize Office XML part: word/document.xml"
    assert not (tmp_path / "out.docx").exists()


# ---- missing, extra and alternative texts -------------------------------------------------

THREE = (
    "<w:p><w:r><w:t>First</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space='preserve'>   </w:t></w:r></w:p>"
    "<w:p><w:r><w:t>Third</w:t></w:r></w:p>"
)


@pytest.mark.parametrize(
    ("policy", "warned"),
    [
        (MissingTranslationPolicy.PRESERVE, []),
        (MissingTranslationPolicy.WARN, ["docx:body:p/0", "docx:body:p/2"]),
    ],
)
def test_missing_translations_follow_the_policy(tmp_path, policy, warned):
    result, root = _export_one(
        tmp_path, THREE + "<w:p/>", {"docx:body:p/3": "new"}, missing_translation_policy=policy
    )
    assert [(w.code, w.unit_id, w.part) for w in result.warnings] == [
        ("office.missing_translation", unit_id, "word/document.xml") for unit_id in warned
    ]
    assert [w.message for w in result.warnings] == [f"Missing translation for {u}" for u in warned]
    assert [t for t, _ in _texts(root)] == ["First", "   ", "Third", "new"]


def test_missing_translation_error_names_the_first_unit(tmp_path):
    with pytest.raises(OfficeReinsertionError, match=r"^Missing translation for docx:body:p/2$"):
        _export_one(
            tmp_path,
            THREE,
            {"docx:body:p/0": "x"},
            missing_translation_policy=MissingTranslationPolicy.ERROR,
        )


def test_extra_translations_warn_or_fail_after_writing(tmp_path):
    source = tmp_path / "hand.docx"
    source.write_bytes(docx_package(word_body(THREE)))
    document = import_docx(source, "en", progress=False)
    document.data["docx:body:p/0"].target = "Erste"
    for n in range(3):
        document.data[f"docx:body:p/{90 + n}"] = Data(source="gone", target="weg")
    result = export_docx(document, tmp_path / "warn.docx")
    message = "3 supplied translation unit(s) did not match source document"
    assert [(w.code, w.message, w.unit_id, w.part) for w in result.warnings] == [
        ("office.extra_translation", message, None, None)
    ]
    options = OfficeExportOptions(extra_translation_policy=ExtraTranslationPolicy.ERROR)
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(document, tmp_path / "error.docx", options=options)
    assert str(caught.value) == message
    assert not (tmp_path / "error.docx").exists()


def test_described_pictures_round_trip_under_the_error_policies(word_file, tmp_path):
    document = translate_all(import_docx(word_file, "en", progress=False))
    alt = [k for k, u in document.data.items() if "office.alt_text" in u.extensions]
    assert len(alt) == 1
    options = OfficeExportOptions(
        extra_translation_policy=ExtraTranslationPolicy.ERROR,
        missing_translation_policy=MissingTranslationPolicy.ERROR,
    )
    result = export_docx(document, tmp_path / "out.docx", options=options)
    assert result.units_written == len(document.data)
    again = import_docx(tmp_path / "out.docx", progress=False)
    assert again.data[alt[0]].source == translated("A red pixel")


def test_description_positions_are_those_of_the_source(tmp_path):
    # The empty paragraph gains a run and a text element, which would move a later picture
    # to other node positions if they were counted after rewriting.
    inner = (
        "<w:p/><w:p><w:r><w:t>Caption</w:t></w:r></w:p>"
        "<w:p><w:r><w:drawing><wp:docPr xmlns:wp='urn:wp' id='1' name='a' descr='Cat'/>"
        "</w:drawing></w:r></w:p>"
    )
    source = tmp_path / "hand.docx"
    source.write_bytes(docx_package(word_body(inner)))
    document = import_docx(source, "en", progress=False)
    (alt,) = [k for k, u in document.data.items() if u.source == "Cat"]
    document.data[alt].target = "Katze"
    document.data["docx:body:p/1"].target = "Bildunterschrift"
    document.data["docx:body:p/0"] = Data(source="", target="Neu")
    options = OfficeExportOptions(extra_translation_policy=ExtraTranslationPolicy.ERROR)
    export_docx(document, tmp_path / "out.docx", options=options)
    with zipfile.ZipFile(tmp_path / "out.docx") as archive:
        root = etree.fromstring(archive.read("word/document.xml"))
    assert root.find(".//{urn:wp}docPr").get("descr") == "Katze"
    assert [t for t, _ in _texts(root)] == ["Neu", "Bildunterschrift"]


def test_selected_part_without_a_translation_is_stored_as_it_was(tmp_path):
    raw = word_body("<w:p><w:r><w:t>Keep   me</w:t></w:r></w:p>").replace("<w:p>", "\n  <w:p>")
    source = tmp_path / "hand.docx"
    source.write_bytes(docx_package(raw))
    document = import_docx(source, "en", progress=False)
    result = export_docx(document, tmp_path / "out.docx")
    assert result.units_written == 0
    with zipfile.ZipFile(tmp_path / "out.docx") as archive:
        assert archive.read("word/document.xml") == raw.encode()


@pytest.mark.parametrize(
    "export",
    [export_docx, docx_exporter.export_docx, pavix.exporters.write.docx],
    ids=["backend", "module", "write"],
)
@pytest.mark.parametrize(
    ("resolve", "expected"),
    [(True, "Hallo %s und {name}"), (False, "Hallo {PAVIX_P1} und {PAVIX_P2}")],
)
def test_placeholders_are_resolved_on_request(tmp_path, export, resolve, expected):
    source = tmp_path / "hand.docx"
    source.write_bytes(
        docx_package(word_body("<w:p><w:r><w:t>Hello %s and {name}</w:t></w:r></w:p>"))
    )
    document = import_docx(source, "en", progress=False)
    (unit,) = document.data.values()
    unit.target = unit.source.replace("Hello", "Hallo").replace("and", "und")
    export(document, tmp_path / "out.docx", resolve_placeholders=resolve)
    with zipfile.ZipFile(tmp_path / "out.docx") as archive:
        root = etree.fromstring(archive.read("word/document.xml"))
    assert _texts(root) == [(expected, "preserve")]


def test_descriptions_stay_when_alternative_text_is_off(word_file, tmp_path):
    document = translate_all(import_docx(word_file, "en", progress=False))
    options = OfficeExportOptions(include_alt_text=False)
    result = export_docx(document, tmp_path / "out.docx", options=options)
    assert result.units_written == len(document.data) - 1
    assert [w.message for w in result.warnings] == [
        "1 supplied translation unit(s) did not match source document"
    ]
    written = docx.Document(tmp_path / "out.docx")
    assert written.inline_shapes[0]._inline.docPr.get("descr") == "A red pixel"


@pytest.mark.parametrize("method", [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED])
def test_entries_keep_their_compression_method(tmp_path, method):
    from office_packages import DOCX_TYPES, package

    parts = {
        "[Content_Types].xml": DOCX_TYPES,
        "word/document.xml": word_body("<w:p><w:r><w:t>x</w:t></w:r></w:p>"),
        "word/media/blob.bin": bytes(range(256)) * 8,
    }
    source = tmp_path / "hand.docx"
    source.write_bytes(package(parts, compression=method))
    document = import_docx(source, progress=False)
    document.data["docx:body:p/0"].target = "y"
    export_docx(document, tmp_path / "out.docx")
    with zipfile.ZipFile(tmp_path / "out.docx") as archive:
        assert [i.compress_type for i in archive.infolist()] == [method] * 3
        assert archive.read("word/media/blob.bin") == parts["word/media/blob.bin"]


# ---- a paragraph's own runs beside text boxes and foreign markup ----------------------------

MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
WPS = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
VML = "urn:schemas-microsoft-com:vml"
_BOX_BODY = "<w:txbxContent><w:p><w:r><w:t>Box text</w:t></w:r></w:p></w:txbxContent>"
# A text box as Word writes it: the drawing in the choice, the VML shape as the fallback.
_DRAWING_BOX = (
    f'<w:r xmlns:w="{W}" xmlns:mc="{MC}" xmlns:wps="{WPS}" xmlns:v="{VML}">'
    '<mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:wsp><wps:txbx>'
    f"{_BOX_BODY}</wps:txbx></wps:wsp></w:drawing></mc:Choice>"
    f"<mc:Fallback><w:pict><v:shape><v:textbox>{_BOX_BODY}</v:textbox></v:shape></w:pict>"
    "</mc:Fallback></mc:AlternateContent></w:r>"
)
_VML_BOX = (
    f'<w:r xmlns:w="{W}" xmlns:v="{VML}"><w:pict><v:shape><v:textbox>{_BOX_BODY}'
    "</v:textbox></v:shape></w:pict></w:r>"
)
# Paragraph-level alternate content whose runs the reader does not read.
_FOREIGN = (
    f'<mc:AlternateContent xmlns:w="{W}" xmlns:mc="{MC}"><mc:Choice Requires="w14">'
    "<w:r><w:t>Choice</w:t></w:r></mc:Choice></mc:AlternateContent>"
)


def _paragraph_with(tmp_path, markup: str, before: bool):
    from docx.oxml import parse_xml

    document = docx.Document()
    paragraph = document.add_paragraph("Own text")
    run = paragraph.runs[0]._r
    if before:
        run.addprevious(parse_xml(markup))
    else:
        run.addnext(parse_xml(markup))
    document.add_paragraph("After")
    path = tmp_path / "source.docx"
    document.save(path)
    return path


@pytest.mark.parametrize(
    ("markup", "before", "box_units"),
    [
        pytest.param(_DRAWING_BOX, False, 2, id="text-then-drawing-box"),
        pytest.param(_DRAWING_BOX, True, 2, id="drawing-box-first"),
        pytest.param(_VML_BOX, True, 1, id="vml-box-first"),
        pytest.param(_FOREIGN, True, 0, id="foreign-markup-first"),
    ],
)
def test_translation_lands_in_the_paragraphs_own_runs(tmp_path, markup, before, box_units):
    source = _paragraph_with(tmp_path, markup, before)
    document = import_docx(source, "en", "de", progress=False)
    sources = {key: unit.source for key, unit in document.data.items()}
    assert sorted(sources.values()) == sorted(["Own text", "After"] + ["Box text"] * box_units)
    translate_all(document)
    output = tmp_path / "out.docx"
    result = export_docx(document, output)
    assert result.units_written == len(document.data)

    written = docx.Document(output)
    assert [p.text for p in written.paragraphs] == [translated("Own text"), translated("After")]
    boxes = written.element.body.findall(".//w:txbxContent/w:p", NS)
    assert ["".join(t.text or "" for t in p.iterfind(".//w:t", NS)) for p in boxes] == [
        translated("Box text")
    ] * box_units
    again = import_docx(output, "de", progress=False)
    assert {key: unit.source for key, unit in again.data.items()} == {
        key: translated(text) for key, text in sources.items()
    }
    if markup is _FOREIGN:
        choice = written.element.body.find(f".//{{{MC}}}Choice//w:t", NS)
        assert choice.text == "Choice"


@pytest.mark.parametrize(
    ("inner", "expected"),
    [
        pytest.param("<w:t>a&amp;b&ent;c</w:t>", "&ent;", id="inside-text"),
        pytest.param("<w:t>&ent;</w:t>", "&ent;", id="whole-text"),
    ],
)
def test_entity_reference_in_read_text_is_refused_by_name(tmp_path, inner, expected):
    document = '<!DOCTYPE w:document [<!ENTITY ent "X">]>' + word_body(
        f"<w:p><w:r>{inner}</w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>"
    )
    with pytest.raises(OfficePackageError) as caught:
        import_docx(docx_package(document), progress=False)
    assert str(caught.value) == f"unresolved XML entity reference: {expected}"
