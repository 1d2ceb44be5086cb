"""An image inside a block with inline content has two units: it is a code of the block's
unit, and its alt text is a unit of its own. When the block is translated, the block's
translation writes the image, carrying the alt text's translation; a translation of the alt
text that the block's translation leaves no image for fails the export, naming the unit.
Judged by html5lib, and by reading the written page again."""

import dataclasses

import html5lib
import pytest

import pavix.parse
import pavix.parse.write as write
import pavix.parse.write.regen as regen
from pavix.data.structure import TargetData, TextPart
from pavix.data.tag_types import TieType


def _page(tmp_path, body: str):
    source = tmp_path / "page.html"
    source.write_text(f"<html><body>{body}</body></html>", encoding="utf-8")
    return source, pavix.parse.html(str(source), "en", "de")


def _images(path) -> list[tuple[str | None, str | None]]:
    root = html5lib.parse(path.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
    return [(image.get("src"), image.get("alt")) for image in root.iter("img")]


def _translate(document, translations: dict[str, str]):
    for unit in document.data.values():
        if unit.source in translations:
            unit.target = translations[unit.source]


CASES = [
    (
        '<p>Text <img src="a.png" alt="Logo"> more</p>',
        {"Text {PAVIX_P1} more": "Texte {PAVIX_P1} plus", "Logo": "Le logo"},
        [("a.png", "Le logo")],
    ),
    # An image inside an inline element of the block.
    (
        '<p>Click <a href="/"><img src="h.png" alt="Home"></a> now</p>',
        {
            "Click {PAVIX_P1}{PAVIX_P2}{PAVIX_P3} now": "Cliquez {PAVIX_P1}{PAVIX_P2}{PAVIX_P3}",
            "Home": "Accueil",
        },
        [("h.png", "Accueil")],
    ),
    # Only images with an alt text have a unit; their order follows the translation.
    (
        '<p>A <img src="1.png" alt=" "> B <img src="2.png" alt="Two"> C</p>',
        {"A {PAVIX_P1} B {PAVIX_P2} C": "{PAVIX_P2} C {PAVIX_P1} A", "Two": "Deux"},
        [("2.png", "Deux"), ("1.png", " ")],
    ),
    # Markup characters in the alt translation are text.
    (
        '<p>Text <img src="a.png" alt="Logo"> more</p>',
        {"Text {PAVIX_P1} more": "Texte {PAVIX_P1}", "Logo": 'A & <b>"q"</b>'},
        [("a.png", 'A & <b>"q"</b>')],
    ),
    # The block translated, the image not: the image keeps its alt text.
    (
        '<p>Text <img src="a.png" alt="Logo"> more</p>',
        {"Text {PAVIX_P1} more": "Texte {PAVIX_P1} plus"},
        [("a.png", "Logo")],
    ),
    # The image translated, its block not, or with its own text: the image's element.
    (
        '<p>Text <img src="a.png" alt="Logo"> more</p>',
        {"Logo": "Le logo"},
        [("a.png", "Le logo")],
    ),
    (
        '<p>Text <img src="a.png" alt="Logo"> more</p>',
        {"Text {PAVIX_P1} more": "Text {PAVIX_P1} more", "Logo": "Le logo"},
        [("a.png", "Le logo")],
    ),
]


@pytest.mark.parametrize("road", ["export", "regen"])
@pytest.mark.parametrize("body, translations, images", CASES)
def test_alt_translation_is_written_into_the_image(tmp_path, body, translations, images, road):
    source, document = _page(tmp_path, body)
    _translate(document, translations)
    out = tmp_path / "out.html"
    if road == "export":
        write.html(document, str(out), str(source))
    else:
        regen.html(document, str(source), str(out))
    assert _images(out) == images
    again = pavix.parse.html(str(out), "de")
    alts = [unit.source for unit_id, unit in again.data.items() if "img.alt" in unit_id]
    assert alts == [alt.strip() for _, alt in images if alt.strip()]


def test_alt_translation_of_a_locale_goes_with_that_locales_block(tmp_path):
    source, document = _page(tmp_path, '<p>Text <img src="a.png" alt="Logo"> more</p>')
    texts = {"fr": ("Texte {PAVIX_P1}", "Le logo"), "es": ("Texto {PAVIX_P1}", "El logo")}
    block, image = document.data.values()
    for locale, (block_text, image_text) in texts.items():
        block.targets[locale] = TargetData(block_text)
        image.targets[locale] = TargetData(image_text)
    document.target_locale = None
    document.target_locales = tuple(texts)
    out = tmp_path / "pages"
    write.html(document, str(out), str(source))
    for locale, (_, image_text) in texts.items():
        assert _images(out / f"index.{locale}.html") == [("a.png", image_text)]


def test_image_code_without_alt_gets_the_translation(tmp_path):
    source, document = _page(tmp_path, '<p>Text <img src="a.png" alt="Logo"> more</p>')
    block, image = document.data.values()
    block.target = "Texte "
    block.tags.target_parts = [TextPart("Texte "), block.tags.source_parts[1]]
    block.tags.target_tag_map = {
        ref: dataclasses.replace(code, attributes={"src": "a.png"})
        for ref, code in block.tags.source_tag_map.items()
    }
    out = tmp_path / "out.html"
    write.html(document, str(out), str(source))
    assert _images(out) == [("a.png", None)]
    image.target = "Le logo"
    write.html(document, str(out), str(source))
    assert _images(out) == [("a.png", "Le logo")]


def _without_image(block):
    block.target = "Texte sans image"


def _image_made_a_line_break(block):
    block.target = "Texte "
    block.tags.target_parts = [TextPart("Texte "), block.tags.source_parts[1]]
    block.tags.target_tag_map = {
        ref: dataclasses.replace(code, type=TieType.BR, original_name="br", attributes={})
        for ref, code in block.tags.source_tag_map.items()
    }


@pytest.mark.parametrize("road", ["export", "regen"])
@pytest.mark.parametrize("translate_block", [_without_image, _image_made_a_line_break])
def test_alt_translation_without_its_image_fails_naming_the_unit(tmp_path, translate_block, road):
    source, document = _page(tmp_path, '<p>Text <img src="a.png" alt="Logo"> more</p>')
    # The block's translation writes no image: the alt text has nowhere to go.
    block, image = document.data.values()
    translate_block(block)
    image.target = "Le logo"
    out = tmp_path / "out.html"
    out.write_text("before", encoding="utf-8")
    with pytest.raises(ValueError, match=r"page\.html.*'html:img\.alt:1'"):
        if road == "export":
            write.html(document, str(out), str(source))
        else:
            regen.html(document, str(source), str(out))
    assert out.read_text(encoding="utf-8") == "before"


def test_alt_translations_of_blocks_that_waited_on_disk(tmp_path):
    # One block around thousands of paragraphs: their units wait for it to end, past what
    # memory holds, so most of them (with their images) come back from the spool file.
    count = 12000
    body = (
        "<blockquote>intro "
        + "".join(f'<p>Para {i} <img src="{i}.png" alt="im {i}"></p>' for i in range(count))
        + " tail</blockquote>"
    )
    source, document = _page(tmp_path, body)
    for unit in document.data.values():
        unit.target = f"{unit.source} (fr)"
    out = tmp_path / "out.html"
    write.html(document, str(out), str(source))
    assert _images(out) == [(f"{i}.png", f"im {i} (fr)") for i in range(count)]
