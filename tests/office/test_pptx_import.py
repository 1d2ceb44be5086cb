"""PPTX packages made with python-pptx, read back: ids, areas, switches, and every text
python-pptx sees found exactly once."""

from __future__ import annotations

import base64
import io
from collections import Counter

import pptx
import pytest
from office_packages import PPTX_TYPES, A, P, package, slide
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.util import Inches

from pavix.office import OfficeImportOptions, OfficePackageError, import_pptx

PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="
)


@pytest.fixture(scope="module")
def deck():
    presentation = pptx.Presentation()
    first = presentation.slides.add_slide(presentation.slide_layouts[1])
    first.shapes.title.text = "Welcome"
    body = first.placeholders[1].text_frame
    body.text = "Point one"
    body.add_paragraph().text = "Point two"
    box = first.shapes.add_textbox(Inches(1), Inches(1), Inches(2), Inches(1))
    box.text_frame.text = "Boxed"
    table = first.shapes.add_table(1, 2, Inches(1), Inches(3), Inches(4), Inches(1)).table
    table.cell(0, 0).text = "Left cell"
    table.cell(0, 1).text = "Right cell"
    picture = first.shapes.add_picture(io.BytesIO(PNG), Inches(5), Inches(5))
    picture._element.nvPicPr.cNvPr.set("descr", "A red dot")
    picture._element.nvPicPr.cNvPr.set("title", "Dot")
    first.notes_slide.notes_text_frame.text = "Say hello"
    chart_data = CategoryChartData()
    chart_data.categories = ["Q1"]
    chart_data.add_series("Sales", (1.0,))
    second = presentation.slides.add_slide(presentation.slide_layouts[5])
    second.shapes.title.text = "Figures"
    chart = second.shapes.add_chart(
        XL_CHART_TYPE.COLUMN_CLUSTERED, Inches(1), Inches(1), Inches(4), Inches(3), chart_data
    ).chart
    chart.has_title = True
    chart.chart_title.text_frame.text = "Revenue"
    hidden = presentation.slides.add_slide(presentation.slide_layouts[6])
    hidden.shapes.add_textbox(Inches(1), Inches(1), Inches(2), Inches(1)).text_frame.text = "Secret"
    hidden._element.set("show", "0")
    presentation.core_properties.title = "Deck title"
    buffer = io.BytesIO()
    presentation.save(buffer)
    data = buffer.getvalue()
    return data, pptx.Presentation(io.BytesIO(data))


def _runs_text(paragraph) -> str:
    return "".join(run.text for run in paragraph.runs)


def _python_pptx_texts(presentation) -> Counter:
    texts = []
    for slide_ in presentation.slides:
        shapes = list(slide_.shapes)
        if slide_.has_notes_slide:
            shapes += list(slide_.notes_slide.shapes)
        for shape in shapes:
            if shape.has_text_frame:
                texts += [_runs_text(p) for p in shape.text_frame.paragraphs]
            if getattr(shape, "has_table", False) and shape.has_table:
                for row in shape.table.rows:
                    texts += [
                        _runs_text(p) for cell in row.cells for p in cell.text_frame.paragraphs
                    ]
            if getattr(shape, "has_chart", False) and shape.has_chart and shape.chart.has_title:
                texts += [_runs_text(p) for p in shape.chart.chart_title.text_frame.paragraphs]
    return Counter(text for text in texts if text.strip())


def _units(data, **options):
    return import_pptx(data, progress=False, options=OfficeImportOptions(**options)).data


def test_every_text_python_pptx_sees_appears_once(deck):
    data, oracle = deck
    read = Counter(
        unit.source
        for unit in _units(data).values()
        if unit.extensions.get("office.area") in {"slides", "speaker_notes", "charts"}
    )
    assert read == _python_pptx_texts(oracle)


def test_ids_and_records(deck):
    data, _ = deck
    units = _units(data)
    texts = {unit_id: unit.source for unit_id, unit in units.items()}
    assert texts["pptx:slide/1:p/0"] == "Welcome"
    (notes_id,) = [k for k, text in texts.items() if text == "Say hello"]
    assert notes_id.startswith("pptx:slide/1:notes:p/")
    notes = units[notes_id]
    assert notes.extensions["office.area"] == "speaker_notes"
    assert notes.extensions["office.slide_number"] == "1"
    welcome = units["pptx:slide/1:p/0"]
    assert welcome.extensions["office.area"] == "slides"
    assert welcome.extensions["office.slide_number"] == "1"
    alt = {k: u for k, u in units.items() if ":alt/" in k and k.startswith("pptx:slide/1:")}
    assert [u.source for u in alt.values()] == ["Dot", "A red dot"]
    title_id, descr_id = alt
    assert title_id.endswith("/title") and descr_id.endswith("/descr")
    assert title_id.rsplit("/", 1)[0] == descr_id.rsplit("/", 1)[0]
    assert alt[descr_id].extensions["office.attribute"] == "descr"
    assert alt[descr_id].extensions["office.area"] == "alt_text"
    (title,) = [u for k, u in units.items() if k.startswith("pptx:metadata/core:property/title/")]
    assert title.source == "Deck title"
    assert title.extensions["office.property"] == "title"
    chart = next(u for u in units.values() if u.source == "Revenue")
    assert chart.extensions["office.area"] == "charts"
    assert chart.extensions["office.container"].startswith("chart/chart")


@pytest.mark.parametrize(
    ("switches", "gone_areas", "kept_areas"),
    [
        ({"include_slides": False, "include_alt_text": False}, {"slides"}, {"speaker_notes"}),
        ({"include_speaker_notes": False}, {"speaker_notes"}, {"slides"}),
        ({"include_notes": False}, {"speaker_notes"}, {"slides"}),
        ({"include_slide_layouts": False}, {"slide_layouts"}, {"slide_masters"}),
        ({"include_slide_masters": False}, {"slide_masters"}, {"slide_layouts"}),
        ({"include_master_layout_content": False}, {"slide_layouts", "slide_masters"}, {"slides"}),
        ({"include_notes_masters": False}, {"notes_masters"}, {"speaker_notes"}),
        ({"include_charts": False}, {"charts"}, {"slides"}),
        ({"include_document_metadata": False}, {"document_metadata"}, {"slides"}),
        ({"include_alt_text": False}, {"alt_text"}, {"slides"}),
    ],
)
def test_area_switches(deck, switches, gone_areas, kept_areas):
    data, _ = deck
    everything = {u.extensions.get("office.area") for u in _units(data).values()}
    assert gone_areas | kept_areas <= everything
    areas = {u.extensions.get("office.area") for u in _units(data, **switches).values()}
    assert not areas & gone_areas
    assert kept_areas <= areas


def test_without_alternative_texts_every_area_is_still_read(deck):
    data, _ = deck
    everything = {u.extensions.get("office.area") for u in _units(data).values()}
    areas = {u.extensions.get("office.area") for u in _units(data, include_alt_text=False).values()}
    assert areas == everything - {"alt_text"}


def test_a_switched_off_area_keeps_its_alternative_texts(deck):
    data, _ = deck
    units = _units(data, include_slides=False)
    slide_units = [k for k in units if k.startswith("pptx:slide/1:") and ":notes" not in k]
    assert slide_units and all(":alt/" in k for k in slide_units)


def test_hidden_slides(deck):
    data, _ = deck
    assert "Secret" in {u.source for u in _units(data).values()}
    hidden_out = _units(data, include_hidden_slides=False)
    assert "Secret" not in {u.source for u in hidden_out.values()}
    assert not any(k.startswith("pptx:slide/3:") for k in hidden_out)
    assert "Welcome" in {u.source for u in hidden_out.values()}


COMMENTS = (
    f'<p:cmLst xmlns:p="{P}"><p:cm authorId="0"><p:text>First remark</p:text></p:cm>'
    '<p:cm authorId="0"><p:text>Second remark</p:text></p:cm></p:cmLst>'
)
DIAGRAM = (
    f'<dgm:dataModel xmlns:dgm="x" xmlns:a="{A}"><dgm:ptLst><dgm:pt><dgm:t>'
    "<a:p><a:r><a:t> </a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst></dgm:dataModel>"
)
HANDOUT = (
    f'<p:handoutMaster xmlns:p="{P}" xmlns:a="{A}">'
    "<a:p><a:r><a:t>Handout</a:t></a:r></a:p></p:handoutMaster>"
)
CUSTOM = (
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"'
    ' xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
    '<property name="Project"><vt:lpwstr>Apollo</vt:lpwstr></property>'
    "<property><vt:lpwstr>Nameless</vt:lpwstr></property></Properties>"
)


@pytest.fixture(scope="module")
def handmade():
    return package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": f'<p:presentation xmlns:p="{P}"/>',
            "ppt/slides/slide10.xml": slide("Ten"),
            "ppt/slides/slide2.xml": slide("Two", "Slide field test"),
            "ppt/comments/comment1.xml": COMMENTS,
            "ppt/diagrams/data1.xml": DIAGRAM,
            "ppt/handoutMasters/handoutMaster1.xml": HANDOUT,
            "docProps/custom.xml": CUSTOM,
        }
    )


def test_parts_gathered_by_name(handmade):
    units = _units(handmade)
    assert {k: u.source for k, u in units.items()} == {
        "pptx:slide/2:p/0": "Two",
        "pptx:slide/2:p/1": "Slide field test",
        "pptx:slide/10:p/0": "Ten",
        "pptx:handout-master/handoutMaster1:p/0": "Handout",
        "pptx:comment/comment1:comment/2": "First remark",
        "pptx:comment/comment1:comment/4": "Second remark",
        # A blank paragraph is a unit in diagram data only.
        "pptx:diagram/data1:p/0": " ",
        "pptx:metadata/custom:property/Project/2": "Apollo",
        "pptx:metadata/custom:property/lpwstr/4": "Nameless",
    }


@pytest.mark.parametrize(
    ("switch", "container"),
    [
        ("include_comments", "comment/comment1"),
        ("include_diagrams", "diagram/data1"),
        ("include_handout_masters", "handout-master/handoutMaster1"),
    ],
)
def test_switches_of_parts_gathered_by_name(handmade, switch, container):
    def containers(**options):
        units = _units(handmade, include_alt_text=False, **options).values()
        return {unit.extensions["office.container"] for unit in units}

    assert container in containers()
    assert container not in containers(**{switch: False})


@pytest.mark.parametrize(
    ("paragraph", "text"),
    [
        (
            '<a:r><a:t>Slide </a:t></a:r><a:fld id="{1}" type="slidenum"><a:t>4</a:t></a:fld>',
            "Slide {PAVIX_P1}",
        ),
        (
            "<a:r><a:t>Line one</a:t></a:r><a:br/><a:r><a:t>Line two</a:t></a:r>",
            "Line one\nLine two",
        ),
    ],
)
def test_pptx_paragraph_text(paragraph, text):
    part = slide("x").replace("<a:p><a:r><a:t>x</a:t></a:r></a:p>", f"<a:p>{paragraph}</a:p>")
    data = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": part,
        }
    )
    assert _units(data)["pptx:slide/1:p/0"].source == text


def test_text_limit_covers_every_pptx_text():
    data = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": slide("0123456789"),
        }
    )
    assert _units(data, max_text_unit_chars=10)
    with pytest.raises(OfficePackageError, match="^PPTX text unit exceeds max_text_unit_chars$"):
        _units(data, max_text_unit_chars=9)


def test_escaping_relationship_target_is_refused():
    rels = (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId2" Type="http://x/hyperlink" Target="../../../../elsewhere.xml"/>'
        '<Relationship Id="rId1" Type="http://x/notesSlide" Target="../../../outside.xml"/>'
        "</Relationships>"
    )
    data = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": slide("x"),
            "ppt/slides/_rels/slide1.xml.rels": rels,
        }
    )
    with pytest.raises(
        OfficePackageError,
        match=r"^Relationship target escapes package: \.\./\.\./\.\./outside\.xml$",
    ):
        _units(data, include_hidden_slides=False)


@pytest.mark.parametrize("reader", ["pavix.parse.pptx", "pavix.office.import_pptx"])
def test_master_and_layout_boilerplate_can_be_left_out_from_the_public_modules(tmp_path, reader):
    import importlib

    import pptx

    deck = pptx.Presentation()
    first = deck.slides.add_slide(deck.slide_layouts[1])
    first.shapes.title.text = "Quarterly numbers"
    first.placeholders[1].text = "Revenue grew"
    path = tmp_path / "deck.pptx"
    deck.save(path)
    module, name = reader.rsplit(".", 1)
    read = getattr(importlib.import_module(module), name)

    everything = read(path, "en", progress=False)
    slides_only = read(
        path,
        "en",
        progress=False,
        options=OfficeImportOptions(include_master_layout_content=False),
    )
    expected = [
        shape.text_frame.text
        for slide in pptx.Presentation(path).slides
        for shape in slide.shapes
        if shape.has_text_frame and shape.text_frame.text
    ]
    on_slides = [u.source for k, u in slides_only.data.items() if k.startswith("pptx:slide/")]
    assert on_slides == expected
    # What remains besides the slides is the document's own properties, no master or layout.
    areas = {u.extensions["office.area"] for u in slides_only.data.values()}
    assert areas == {"slides", "document_metadata"}
    assert "slide_masters" in {u.extensions["office.area"] for u in everything.data.values()}
