"""Every writer and every regeneration refuses a translation it cannot write as a ValueError
that names the output nothing was written to and the unit, and says what was refused and what
to do: a lone surrogate (a JSON file's "\\ud800" reads as one), beside tokens too; a keyless
Python or Lua placeholder moved, which their % cannot number; a token left out (an office
field's, which says what the field is). The Office roads' error is an OfficeReinsertionError
as well. The document facade's JSON document dump projects its units as the writers do and
refuses them alike. Each original is made by the format's own writer (or python-docx,
python-pptx, a small IDML package) and read with Python's % placeholders (Lua's for a Lua
fault), as a caller who names them does."""

from __future__ import annotations

from pathlib import Path

import docx
import pptx
import pytest
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from lxml import etree
from page_and_package import idml_package
from pptx.util import Inches

import pavix
from pavix.office import OfficeReinsertionError
from pavix.types import BaseStructure, Data, StreamingStructure, TargetData

SYNTAXES = ["python-percent"]
CLOSE, MOVE = "Close", "Move %s to %s"
# The translations of the originals, which the faults replace.
SEED = {CLOSE: "Fermer", MOVE: "Déplacer %s vers %s"}
DRAWING = "http://schemas.openxmlformats.org/drawingml/2006/main"
# The paragraph of fields of each office original, as the reader shows it, and what its first
# field is: the token a dropped-field fault leaves out.
FIELDS = {
    "docx": ("Page {PAVIX_P1} of {PAVIX_P2}", "PAGE"),
    "pptx": ("Slide {PAVIX_P1} on {PAVIX_P2}", "slidenum"),
}


def _seeded(path: Path, writer, translated: bool = True) -> Path:
    """The units written by ``writer``, translated unless the format keeps one text per unit
    (a JSON i18n file, a page), which then holds the sources."""
    document = BaseStructure(
        "en",
        "fr",
        {
            source: Data(source=source, target=text if translated else None)
            for source, text in SEED.items()
        },
    )
    writer(document, str(path))
    return path


def _docx(path: Path) -> Path:
    made = docx.Document()
    made.add_paragraph(CLOSE)
    made.add_paragraph(MOVE)
    paragraph = made.add_paragraph()
    for piece in ("Page ", "PAGE", " of ", "NUMPAGES"):
        if piece.isupper():
            field = OxmlElement("w:fldSimple")
            field.set(qn("w:instr"), f" {piece} ")
            run, text = OxmlElement("w:r"), OxmlElement("w:t")
            text.text = "9"
            run.append(text)
            field.append(run)
            paragraph._p.append(field)
        else:
            paragraph.add_run(piece)
    made.save(path)
    return path


def _pptx(path: Path) -> Path:
    deck = pptx.Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[6])
    frame = slide.shapes.add_textbox(Inches(1), Inches(1), Inches(8), Inches(3)).text_frame
    frame.text = CLOSE
    frame.add_paragraph().text = MOVE
    paragraph = frame.add_paragraph()
    for number, piece in enumerate(("Slide ", "slidenum", " on ", "datetime1")):
        if number % 2:
            field = etree.SubElement(paragraph._p, f"{{{DRAWING}}}fld")
            field.set("id", f"{{5C6C3A35-6F2E-4E3B-9F43-0A1B2C3D4E5{number}}}")
            field.set("type", piece)
            etree.SubElement(field, f"{{{DRAWING}}}t").text = "9"
        else:
            paragraph.add_run().text = piece
    deck.save(path)
    return path


def _idml(path: Path) -> Path:
    return idml_package(path, (CLOSE, MOVE))


def _made_by(writer_name: str, translated: bool = True):
    return lambda path: _seeded(path, getattr(pavix.parse.write, writer_name), translated)


# format: (suffix, the original's maker)
ORIGINALS = {
    "po": ("po", _made_by("po")),
    "tmx": ("tmx", _made_by("tmx")),
    "xliff": ("xlf", _made_by("xliff")),
    "csv": ("csv", _made_by("csv")),
    "xlsx": ("xlsx", _made_by("xlsx")),
    "json_i18n": ("json", _made_by("json_i18n", translated=False)),
    "html": ("html", _made_by("html", translated=False)),
    "idml": ("idml", _idml),
    "docx": ("docx", _docx),
    "pptx": ("pptx", _pptx),
}
OFFICE = ("docx", "pptx")


def _read(fmt: str, path: Path, syntaxes=SYNTAXES):
    if fmt == "xliff":
        return pavix.parse.xliff(path, placeholder_syntaxes=syntaxes, progress=False)
    return getattr(pavix.parse, fmt)(
        path, "en", "fr", placeholder_syntaxes=syntaxes, progress=False
    )


def _write(fmt: str):
    return lambda document, original, output: getattr(pavix.parse.write, fmt)(document, output)


def _write_into(fmt: str):
    """A package writer, which puts the translations into a copy of the original."""
    return lambda document, original, output: getattr(pavix.parse.write, fmt)(
        document, output, original
    )


def _regenerate(fmt: str):
    return lambda document, original, output: getattr(pavix.parse.write.regen, fmt)(
        document, original, output
    )


def _dumped(document, original, output) -> None:
    """The document facade's JSON document dump, which projects each unit as the writers do."""
    pavix.Pavix.from_document(document).output(output)


# road: (the format whose original is read, how the output is made from the document read)
ROADS = {
    **{
        f"write.{fmt}": ("po", _write(fmt))
        for fmt in ("po", "tmx", "xliff", "csv", "xlsx", "json_i18n", "pavix", "html")
    },
    **{f"write.{fmt}": (fmt, _write_into(fmt)) for fmt in ("idml", "docx", "pptx")},
    **{f"regen.{fmt}": (fmt, _regenerate(fmt)) for fmt in ORIGINALS},
    "Pavix.output.json": ("po", _dumped),
}


def _unit_id(document, fmt: str, fault: str) -> str:
    """The id of the unit the fault is put in: the moved placeholders' unit, the plain one
    for a bare lone surrogate or two translations, an office original's paragraph of fields
    for a dropped token."""
    if fault == "token dropped" and fmt in OFFICE:
        wanted = FIELDS[fmt][0]
    elif fault in ("lone surrogate", "two translations"):
        wanted = "Close"
    else:
        wanted = "Move {PAVIX_P1} to {PAVIX_P2}"
    (found,) = [unit_id for unit_id, unit in document.data.items() if unit.source == wanted]
    return found


# fault: (the translation given, what the refusal says was refused and what to do)
FAULTS = {
    "lone surrogate": ("Fer\ud800mer", "holds a lone surrogate, which UTF-8 cannot encode"),
    "lone surrogate beside tokens": (
        "D\ud800placer {PAVIX_P1} vers {PAVIX_P2}",
        "holds a lone surrogate, which UTF-8 cannot encode",
    ),
    "keyless move": (
        "Vers {PAVIX_P2}, déplacer {PAVIX_P1}",
        'moves projected placeholder token "{PAVIX_P2}", whose placeholder takes its argument '
        "from its place and cannot name it: keep such placeholders in the order of the source, "
        "or give the source placeholders that name or number their arguments",
    ),
    "two translations": (
        "Fermer tout",  # beside an entry for the document's locale that says otherwise
        'holds two different translations for "fr" (its target and targets["fr"]) and nothing '
        "tells which one was edited: make them equal or remove one",
    ),
    "token dropped": (
        None,  # the unit's source without its first token
        'is missing projected placeholder token "{PAVIX_P1}", which stands for "{}": keep each '
        "token in the translation",
    ),
}


# Lua's %s takes its argument from its place as Python's does.
FAULTS["keyless move (Lua)"] = FAULTS["keyless move"]


def _fault(fault: str, fmt: str, source: str) -> tuple[str, str]:
    target, says = FAULTS[fault]
    if fault == "token dropped":
        target = source.replace("{PAVIX_P1}", "")
        says = says.replace("{}", FIELDS[fmt][1] if fmt in OFFICE else "%s")
    return target, says


# The syntax each fault's units are read with.
READ_WITH = {"keyless move (Lua)": ["lua-printf"]}
# The interchange file and the document dump keep a unit's target and its entries both: two
# texts are no fault there.
KEEPS_BOTH = ("write.pavix", "Pavix.output.json")
CASES = [
    (road, fault)
    for road in ROADS
    for fault in FAULTS
    if not (road in KEEPS_BOTH and fault == "two translations")
]


@pytest.mark.parametrize(("road", "fault"), CASES)
def test_every_refusal_is_a_value_error_naming_the_output_and_the_unit(tmp_path, road, fault):
    fmt, run = ROADS[road]
    suffix, make = ORIGINALS[fmt]
    original = make(tmp_path / f"original.{suffix}")
    document = _read(fmt, original, READ_WITH.get(fault, SYNTAXES))
    unit_id = _unit_id(document, fmt, fault)
    unit = document.data[unit_id]
    unit.target, says = _fault(fault, fmt, unit.source)
    if fault == "two translations":
        unit.targets["fr"] = TargetData(text="Fermer rien")
    output = tmp_path / f"output.{road.split('.')[-1]}"
    output.write_bytes(b"previous")

    with pytest.raises(ValueError) as refused:
        run(document, original, output)
    message = str(refused.value)
    assert message.startswith(f"nothing was written to {str(output)!r}: "), message
    assert unit_id in message and says in message, message
    assert not isinstance(refused.value, UnicodeError)
    if road.endswith(OFFICE):
        assert isinstance(refused.value, OfficeReinsertionError)
    assert output.read_bytes() == b"previous"


def _streamed(path: Path, fault: str) -> tuple[StreamingStructure, str, str]:
    """The catalogue at ``path`` streamed, the fault put in its unit as the unit passes."""
    stream = pavix.stream.po(path, "en", "fr", placeholder_syntaxes=READ_WITH.get(fault, SYNTAXES))
    plain = fault in ("lone surrogate", "two translations")
    wanted = "Close" if plain else "Move {PAVIX_P1} to {PAVIX_P2}"
    target, says = _fault(fault, "po", wanted)

    def faulted():
        for unit_id, unit in stream.items:
            if unit.source == wanted:
                unit.target = target
                if fault == "two translations":
                    unit.targets["fr"] = TargetData(text="Fermer rien")
            yield unit_id, unit

    return StreamingStructure("en", "fr", faulted()), CLOSE if plain else MOVE, says


@pytest.mark.parametrize("fault", FAULTS)
@pytest.mark.parametrize("road", ["write.po", "regen.po"])
def test_a_streamed_catalogue_is_refused_the_same_way(tmp_path, road, fault):
    original = _seeded(tmp_path / "original.po", pavix.parse.write.po)
    document, unit_id, says = _streamed(original, fault)
    output = tmp_path / "output.po"
    with pytest.raises(ValueError) as refused:
        ROADS[road][1](document, original, output)
    message = str(refused.value)
    assert message.startswith(f"nothing was written to {str(output)!r}: "), message
    assert unit_id in message and says in message, message
    assert not output.exists()


def _seed_document() -> BaseStructure:
    return BaseStructure("en", "fr", {"Close": Data(source="Close", target="Fermer")})


def _regenerated(fmt: str):
    """The regeneration of ``fmt`` from an original its writer made of the seed, whose
    translation the caller's ``edit`` changes."""

    def run(tmp_path: Path, edit, output: Path) -> None:
        original = tmp_path / f"original.{fmt}"
        getattr(pavix.parse.write, fmt)(_seed_document(), original)
        document = getattr(pavix.parse, fmt)(original)
        edit(document)
        getattr(pavix.parse.write.regen, fmt)(document, original, output)

    return run


def _written(fmt: str, **keywords):
    def run(tmp_path: Path, edit, output: Path) -> None:
        document = _seed_document()
        edit(document)
        getattr(pavix.parse.write, fmt)(document, output, **keywords)

    return run


def _translate(text: str):
    def edit(document) -> None:
        (unit,) = document.data.values()
        unit.target = text

    return edit


def _add_unit_under(document) -> None:
    document.data["Close.now"] = Data(source="Close now", target="Fermer maintenant")


# road, the edit, what the refusal says (the unit named in it)
FORMAT_REFUSALS = {
    "write.tmx": (_written("tmx"), _translate("Fer\x01mer"), "TMX unit 'Close' contains U+0001"),
    "write.xliff": (
        _written("xliff"),
        _translate("Fer\x01mer"),
        "XLIFF unit 'Close' contains U+0001",
    ),
    "regen.tmx": (
        _regenerated("tmx"),
        _translate("Fer\x01mer"),
        "TMX unit 'Close' contains U+0001",
    ),
    "regen.xliff": (
        _regenerated("xliff"),
        _translate("Fer\x01mer"),
        "XLIFF unit 'Close' contains U+0001",
    ),
    "write.json_i18n nested": (
        _written("json_i18n", nested=True),
        _add_unit_under,
        'cannot hold both unit "Close.now" and unit "Close"',
    ),
    "write.xlsx": (
        _written("xlsx"),
        _translate("x" * 32768),
        "XLSX cell C2 exceeds the 32767-character limit",
    ),
}


@pytest.mark.parametrize("road", FORMAT_REFUSALS)
def test_what_a_format_cannot_hold_is_refused_naming_the_output(tmp_path, road):
    run, edit, says = FORMAT_REFUSALS[road]
    output = tmp_path / "output"
    output.write_bytes(b"previous")
    with pytest.raises(ValueError) as refused:
        run(tmp_path, edit, output)
    message = str(refused.value)
    assert message.startswith(f"nothing was written to {str(output)!r}: "), message
    assert says in message, message
    assert output.read_bytes() == b"previous"


@pytest.mark.parametrize("road", ["write.po", "regen.po"])
def test_a_lone_surrogate_in_a_real_catalogue_is_named_on_its_way_back(tmp_path, corpus, road):
    # In the last unit holding a placeholder (whose id shows as it is), so that the rest of
    # the catalogue has been taken first.
    catalogues = sorted((corpus / "po").glob("*.po"))
    assert len(catalogues) >= 10
    for catalogue in catalogues:
        document = pavix.parse.po(catalogue, progress=False)
        unit_id, unit = [
            (unit_id, unit)
            for unit_id, unit in document.data.items()
            if "{PAVIX_P1}" in unit.source and unit_id.isprintable() and '"' not in unit_id
        ][-1]
        unit.target = "\ud800" + unit.source
        output = tmp_path / catalogue.name
        output.write_bytes(b"previous")
        with pytest.raises(ValueError) as refused:
            ROADS[road][1](document, catalogue, output)
        message = str(refused.value)
        assert message.startswith(f"nothing was written to {str(output)!r}: "), message
        assert unit_id in message and "holds a lone surrogate" in message, message
        assert output.read_bytes() == b"previous"
