"""Which presentation parts are read, in which order, following the relationships."""

from __future__ import annotations

import pytest
from office_packages import PPTX_TYPES, A, P, package, slide

from pavix.office import OfficeImportOptions, import_pptx

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def _rels(*relationships: tuple[str, str, str] | tuple[str, str, str, str]) -> str:
    body = ""
    for relationship in relationships:
        rid, kind, target, *mode = relationship
        extra = f' TargetMode="{mode[0]}"' if mode else ""
        body += f'<Relationship Id="{rid}" Type="{TYPE}{kind}" Target="{target}"{extra}/>'
    return (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f"{body}</Relationships>"
    )


def _layout(text: str) -> str:
    return (
        f'<p:sldLayout xmlns:p="{P}" xmlns:a="{A}">'
        f"<a:p><a:r><a:t>{text}</a:t></a:r></a:p></p:sldLayout>"
    )


@pytest.fixture(scope="module")
def deck():
    presentation = (
        f'<p:presentation xmlns:p="{P}" xmlns:r="{R}"><p:sldIdLst>'
        '<p:sldId id="256" r:id="rId3"/><p:sldId id="257" r:id="rId1"/>'
        '<p:sldId id="258" r:id="rId1"/><p:sldId id="259" r:id="rId9"/>'
        '<p:sldId id="260" r:id="rId2"/></p:sldIdLst></p:presentation>'
    )
    return package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": presentation,
            "ppt/_rels/presentation.xml.rels": _rels(
                ("rId1", "slide", "slides/slide1.xml"),
                ("rId2", "slide", "/ppt/slides/slide2.xml"),
                ("rId3", "slide", "slides/slide3.xml"),
            ),
            "ppt/slides/slide1.xml": slide("First"),
            "ppt/slides/slide2.xml": slide("Hidden", show=" False "),
            "ppt/slides/slide3.xml": slide("Third"),
            "ppt/slides/_rels/slide1.xml.rels": _rels(
                ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
                ("rId2", "notesSlide", "../notesSlides/notesSlide1.xml", "External"),
            ),
            "ppt/slides/_rels/slide2.xml.rels": _rels(
                ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"),
                ("rId2", "notesSlide", "../notesSlides/notesSlide2.xml"),
            ),
            "ppt/slideLayouts/slideLayout1.xml": _layout("Layout one"),
            "ppt/slideLayouts/slideLayout2.xml": _layout("Layout two"),
            "ppt/notesSlides/notesSlide1.xml": slide("Notes one").replace("p:sld", "p:notes"),
            "ppt/notesSlides/notesSlide2.xml": slide("Notes two").replace("p:sld", "p:notes"),
        }
    )


def _sources(data, **options):
    units = import_pptx(data, progress=False, options=OfficeImportOptions(**options)).data
    return [unit.source for unit in units.values()]


def test_presentation_order_with_hidden_slides(deck):
    # Slides in the order the presentation lists them, each once; notes gathered by name.
    assert _sources(deck) == [
        "Third",
        "First",
        "Hidden",
        "Notes one",
        "Notes two",
        "Layout one",
        "Layout two",
    ]


def test_without_hidden_slides_their_parts_are_left_out(deck):
    # The external notes relationship of slide 1 is not followed; the hidden slide's layout
    # and notes are not reached.
    assert _sources(deck, include_hidden_slides=False) == ["Third", "First", "Layout one"]


@pytest.mark.parametrize("value", ["0", "false", " FALSE ", "no", "off"])
def test_hidden_values(value):
    data = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": slide("Shown"),
            "ppt/slides/slide2.xml": slide("Hidden", show=value),
        }
    )
    assert _sources(data, include_hidden_slides=False) == ["Shown"]


@pytest.mark.parametrize("value", ["1", "true"])
def test_visible_values(value):
    data = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": slide("Shown", show=value),
        }
    )
    assert _sources(data, include_hidden_slides=False) == ["Shown"]


def test_slides_by_name_in_numeric_order():
    parts = {f"ppt/slides/slide{n}.xml": slide(f"S{n}") for n in (10, 2, 1)}
    parts["ppt/slides/slide.xml"] = slide("No number")
    data = package({"[Content_Types].xml": PPTX_TYPES, "ppt/presentation.xml": "<p/>", **parts})
    assert _sources(data) == ["No number", "S1", "S2", "S10"]
