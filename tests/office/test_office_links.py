"""Links of Word and PowerPoint paragraphs (a w:hyperlink element, a HYPERLINK field, simple or
complex, the field inside the element, and DrawingML runs a click follows) are paired inline
codes of their unit: the translator sees the link's words between two tokens, and the written
document holds the link, its relationship and target unchanged, around the translated words,
wherever the translation puts them. Judged on the written parts by lxml (relationships read
from the package) and on the PDF LibreOffice renders (its link annotations, their text and
address, and pdftotext's words under each); a translation that drops, repeats or swaps a
link's tokens is refused, naming the file and the unit, on the built-in road and on the
worker's."""

from __future__ import annotations

import copy
import re
import subprocess
import zipfile

import docx
import pptx
import pytest
from corpus_lookup import corpus_dir
from docx.enum.style import WD_STYLE_TYPE
from docx.opc.constants import RELATIONSHIP_TYPE
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from libreoffice_pdf import render_pdf
from lxml import etree
from office_worker_standin import standin_session
from pptx.util import Inches

import pavix
from pavix.office import OfficeReinsertionError

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
SITE = "https://example.org/"

# ---- the documents ------------------------------------------------------------------------
# Each paragraph: what it holds (text, or a link as (kind, address, words)), the unit the
# translator is offered, the translation (tokens moved with the words they hold), and the
# paragraph as the written package holds it, each link as [words](address).

WORD = [
    (
        ["Read the ", ("element", "report", "annual report"), " today."],
        "Read the {PAVIX_P1}annual report{PAVIX_P2} today.",
        "Lesen Sie heute den {PAVIX_P1}Jahresbericht{PAVIX_P2}.",
        "Lesen Sie heute den [Jahresbericht](report).",
    ),
    (
        ["See ", ("complex", "help", "the online help"), " for details."],
        "See {PAVIX_P1}the online help{PAVIX_P2} for details.",
        "Details stehen in der {PAVIX_P1}Online-Hilfe{PAVIX_P2}.",
        "Details stehen in der [Online-Hilfe](help).",
    ),
    (
        ["Ask ", ("simple", "desk", "the help desk"), " first."],
        "Ask {PAVIX_P1}the help desk{PAVIX_P2} first.",
        "Fragen Sie zuerst {PAVIX_P1}den Dienst{PAVIX_P2}.",
        "Fragen Sie zuerst [den Dienst](desk).",
    ),
    (
        [("element", "only", "Only a link")],
        "{PAVIX_P1}Only a link{PAVIX_P2}",
        "Nur {PAVIX_P1}ein Verweis{PAVIX_P2} hier",
        "Nur [ein Verweis](only) hier",
    ),
    (
        ["Both ", ("element", "first", "first"), " and ", ("complex", "second", "second"), "."],
        "Both {PAVIX_P1}first{PAVIX_P2} and {PAVIX_P3}second{PAVIX_P4}.",
        "Beide: {PAVIX_P3}zweiter{PAVIX_P4} vor {PAVIX_P1}erster{PAVIX_P2}.",
        "Beide: [zweiter](second) vor [erster](first).",
    ),
    (
        ["The ", ("element", "split", ["annual", " report"]), " again"],
        "The {PAVIX_P1}annual report{PAVIX_P2} again",
        "{PAVIX_P1}Der Bericht{PAVIX_P2} noch einmal",
        "[Der Bericht](split) noch einmal",
    ),
    (
        [("toc", "_Toc1", "Introduction")],
        "{PAVIX_P1}Introduction\t{PAVIX_P2}{PAVIX_P3}",
        "{PAVIX_P1}Einleitung\t{PAVIX_P2}{PAVIX_P3}",
        "[Einleitung\t{PAGEREF _Toc1 \\h}](#_Toc1)",
    ),
    # A Word hyperlink around a HYPERLINK field, complex or simple: both stay around the words.
    (
        ["Open ", ("element-complex", "manual", "the manual"), " now."],
        "Open {PAVIX_P1}the manual{PAVIX_P2} now.",
        "Öffnen Sie jetzt das {PAVIX_P1}Handbuch{PAVIX_P2}.",
        "Öffnen Sie jetzt das [[Handbuch](manual-field)](manual).",
    ),
    (
        ["Call ", ("element-simple", "line", ["the service", " line"]), " today."],
        "Call {PAVIX_P1}the service line{PAVIX_P2} today.",
        "Rufen Sie heute {PAVIX_P1}die Hotline{PAVIX_P2} an.",
        "Rufen Sie heute [[die Hotline](line-field)](line) an.",
    ),
    (
        [
            "Page ",
            ("field", "PAGE"),
            " of ",
            ("field", "NUMPAGES"),
            " in the ",
            ("complex", "guide", "guide"),
        ],
        "Page {PAVIX_P1} of {PAVIX_P2} in the {PAVIX_P3}guide{PAVIX_P4}",
        "Im {PAVIX_P3}Handbuch{PAVIX_P4}: {PAVIX_P2} Seiten, dies ist Seite {PAVIX_P1}",
        "Im [Handbuch](guide): {NUMPAGES} Seiten, dies ist Seite {PAGE}",
    ),
]
SLIDE = [
    (
        ["Read the ", ("run", "report", "annual report"), " today."],
        "Read the {PAVIX_P1}annual report{PAVIX_P2} today.",
        "Lesen Sie heute den {PAVIX_P1}Jahresbericht{PAVIX_P2}.",
        "Lesen Sie heute den [Jahresbericht](report).",
    ),
    (
        [("run", "only", "Only a link")],
        "{PAVIX_P1}Only a link{PAVIX_P2}",
        "Nur {PAVIX_P1}ein Verweis{PAVIX_P2} hier",
        "Nur [ein Verweis](only) hier",
    ),
    (
        ["Both ", ("run", "first", "first"), " and ", ("run", "second", "second"), "."],
        "Both {PAVIX_P1}first{PAVIX_P2} and {PAVIX_P3}second{PAVIX_P4}.",
        "Beide: {PAVIX_P3}zweiter{PAVIX_P4} vor {PAVIX_P1}erster{PAVIX_P2}.",
        "Beide: [zweiter](second) vor [erster](first).",
    ),
    (
        ["The ", ("run", "split", ["annual", " report"]), " again"],
        "The {PAVIX_P1}annual report{PAVIX_P2} again",
        "{PAVIX_P1}Der Bericht{PAVIX_P2}\nnoch einmal",
        "[Der Bericht](split)\nnoch einmal",
    ),
    (
        ["Visit ", ("run", "lines", ["annual", "\n", "report"]), " now"],
        "Visit {PAVIX_P1}annual\nreport{PAVIX_P2} now",
        "Besuchen Sie {PAVIX_P1}den\nJahres-\nbericht{PAVIX_P2} jetzt",
        "Besuchen Sie [den\nJahres-\nbericht](lines) jetzt",
    ),
]
PARAGRAPHS = {"docx": WORD, "pptx": SLIDE}


def _styled_run(words: str):
    run = OxmlElement("w:r")
    properties = OxmlElement("w:rPr")
    style = OxmlElement("w:rStyle")
    style.set(qn("w:val"), "Hyperlink")
    properties.append(style)
    run.append(properties)
    text = OxmlElement("w:t")
    text.set(qn("xml:space"), "preserve")
    text.text = words
    run.append(text)
    return run


def _mark_run(kind: str, instruction: str | None = None):
    run = OxmlElement("w:r")
    if instruction is None:
        mark = OxmlElement("w:fldChar")
        mark.set(qn("w:fldCharType"), kind)
    else:
        mark = OxmlElement("w:instrText")
        mark.set(qn("xml:space"), "preserve")
        mark.text = instruction
    run.append(mark)
    return run


def _word_link(paragraph, kind: str, address: str, words="") -> None:
    if kind == "field":  # a page field beside the links, its cached result a stale 9
        field = OxmlElement("w:fldSimple")
        field.set(qn("w:instr"), f" {address} ")
        field.append(_styled_run("9"))
        paragraph._p.append(field)
        return
    if kind == "toc":  # a table of contents entry: a link to a heading, its page a field
        link = OxmlElement("w:hyperlink")
        link.set(qn("w:anchor"), address)
        link.append(_styled_run(words))
        tab = OxmlElement("w:r")
        tab.append(OxmlElement("w:tab"))
        link.append(tab)
        for run in (
            _mark_run("begin"),
            _mark_run("", f" PAGEREF {address} \\h "),
            _mark_run("separate"),
            _styled_run("9"),
            _mark_run("end"),
        ):
            link.append(run)
        paragraph._p.append(link)
        return
    words = [words] if isinstance(words, str) else words
    url = SITE + address
    holder = paragraph._p
    if kind.startswith("element"):
        link = OxmlElement("w:hyperlink")
        relationship = paragraph.part.relate_to(url, RELATIONSHIP_TYPE.HYPERLINK, is_external=True)
        link.set(qn("r:id"), relationship)
        paragraph._p.append(link)
        if kind == "element":
            for text in words:
                link.append(_styled_run(text))
            return
        # A hyperlink field inside the element, leading to an address of its own.
        holder, kind, url = link, kind.removeprefix("element-"), url + "-field"
    if kind == "simple":
        field = OxmlElement("w:fldSimple")
        field.set(qn("w:instr"), f' HYPERLINK "{url}" ')
        for text in words:
            field.append(_styled_run(text))
        holder.append(field)
    else:
        for run in (
            _mark_run("begin"),
            _mark_run("", f' HYPERLINK "{url}" '),
            _mark_run("separate"),
        ):
            holder.append(run)
        for text in words:
            holder.append(_styled_run(text))
        holder.append(_mark_run("end"))


def _word_document(path) -> None:
    document = docx.Document()
    # LibreOffice makes a link of a run that takes the Hyperlink character style.
    document.styles.add_style("Hyperlink", WD_STYLE_TYPE.CHARACTER).font.underline = True
    for contents, *_ in WORD:
        paragraph = document.add_paragraph()
        for item in contents:
            if isinstance(item, str):
                paragraph.add_run(item)
            else:
                _word_link(paragraph, *item)
    document.save(path)


def _slide_deck(path) -> None:
    deck = pptx.Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[6])
    frame = slide.shapes.add_textbox(Inches(0.5), Inches(0.5), Inches(9), Inches(5)).text_frame
    for number, (contents, *_) in enumerate(SLIDE):
        paragraph = frame.paragraphs[0] if number == 0 else frame.add_paragraph()
        for item in contents:
            if isinstance(item, str):
                paragraph.add_run().text = item
                continue
            _, address, words = item
            words = [words] if isinstance(words, str) else words
            clicks = []
            for text in words:
                if text == "\n":
                    # A break inside a link, as PowerPoint writes it: following the click.
                    line_break = etree.SubElement(paragraph._p, f"{{{A}}}br")
                    properties = etree.SubElement(line_break, f"{{{A}}}rPr")
                    clicks.append(etree.SubElement(properties, f"{{{A}}}hlinkClick"))
                    continue
                run = paragraph.add_run()
                run.text = text
                run.hyperlink.address = SITE + address
                clicks.append(run._r.find(f"{{{A}}}rPr/{{{A}}}hlinkClick"))
            # One link over several runs: each follows the first one's relationship.
            for click in clicks[1:]:
                click.set(f"{{{R}}}id", clicks[0].get(f"{{{R}}}id"))
    deck.save(path)


MAKE = {"docx": _word_document, "pptx": _slide_deck}

# ---- the oracle: a paragraph as lxml reads it, each link as [words](address) ----------------


def _relationships(archive, part: str) -> dict[str, str]:
    folder, _, name = part.rpartition("/")
    rels = etree.fromstring(archive.read(f"{folder}/_rels/{name}.rels"))
    return {rel.get("Id"): rel.get("Target") for rel in rels.iter(f"{{{RELS}}}Relationship")}


def _address(target: str) -> str:
    return target.removeprefix(SITE)


def _instruction_address(instruction: str) -> str:
    return _address(re.search(r'HYPERLINK\s+"([^"]*)"', instruction).group(1))


def _word_marked(element, rels, out: list[str], fields: list[dict]) -> None:
    for child in element:
        if not isinstance(child.tag, str):
            continue
        name = etree.QName(child).localname
        if name == "hyperlink":
            anchor = child.get(f"{{{W}}}anchor")
            target = "#" + anchor if anchor else _address(rels[child.get(f"{{{R}}}id")])
            out.append("[")
            _word_marked(child, rels, out, fields)
            out.append(f"]({target})")
        elif name == "fldSimple":
            instruction = child.get(f"{{{W}}}instr")
            if "HYPERLINK" not in instruction:
                out.append("{" + instruction.strip() + "}")
                continue
            out.append("[")
            _word_marked(child, rels, out, fields)
            out.append(f"]({_instruction_address(instruction)})")
        elif name == "fldChar":
            kind = child.get(f"{{{W}}}fldCharType")
            if kind == "begin":
                fields.append({"instruction": "", "shown": False})
            elif kind == "separate":
                fields[-1]["shown"] = True
                if "HYPERLINK" in fields[-1]["instruction"]:
                    out.append("[")
            elif kind == "end":
                instruction = fields.pop()["instruction"]
                if "HYPERLINK" in instruction:
                    out.append(f"]({_instruction_address(instruction)})")
                else:  # any other field as its instruction, its cached result left out
                    out.append("{" + instruction.strip() + "}")
        elif name == "instrText":
            fields[-1]["instruction"] += child.text or ""
        elif name == "t":
            if not any(f["shown"] and "HYPERLINK" not in f["instruction"] for f in fields):
                out.append(child.text or "")
        elif name == "tab":
            out.append("\t")
        elif name != "p":
            _word_marked(child, rels, out, fields)


def _drawing_marked(paragraph, rels) -> str:
    out, open_click = [], None
    for child in paragraph:
        name = etree.QName(child).localname
        click = child.find(f"{{{A}}}rPr/{{{A}}}hlinkClick") if name in ("r", "br") else None
        address = None if click is None else _address(rels[click.get(f"{{{R}}}id")])
        if address != open_click and open_click is not None:
            out.append(f"]({open_click})")
            open_click = None
        if address is not None and open_click is None and name == "r":
            out.append("[")
            open_click = address
        if name == "r":
            out.append(child.findtext(f"{{{A}}}t") or "")
        elif name == "br":
            out.append("\n")
    if open_click is not None:
        out.append(f"]({open_click})")
    return "".join(out)


def _marked_paragraphs(path) -> list[str]:
    """The marked text of every paragraph of the main part (Word) or slides (PowerPoint)."""
    found = []
    with zipfile.ZipFile(path) as archive:
        for part in sorted(archive.namelist()):
            if part == "word/document.xml":
                rels = _relationships(archive, part)
                for paragraph in etree.fromstring(archive.read(part)).iter(f"{{{W}}}p"):
                    out: list[str] = []
                    _word_marked(paragraph, rels, out, [])
                    found.append("".join(out))
            elif re.fullmatch(r"ppt/slides/slide\d+\.xml", part):
                rels = _relationships(archive, part)
                for paragraph in etree.fromstring(archive.read(part)).iter(f"{{{A}}}p"):
                    found.append(_drawing_marked(paragraph, rels))
    return [text for text in found if text.strip()]


# ---- the roads a translated document takes to its package ----------------------------------


def _translated(suffix, source):
    document = getattr(pavix.parse, suffix)(source, "en", "de")
    translations = {offered: translation for _, offered, translation, _ in PARAGRAPHS[suffix]}
    for unit_id, unit in document.data.items():
        # The deck's masters and layouts keep their own text.
        if unit_id.startswith(("docx:body:", "pptx:slide/")):
            unit.target = translations[unit.source]
    return document


def _export(suffix, document, source, output, tmp_path):
    getattr(pavix.parse.write, suffix)(document, output, source)


def _regenerate(suffix, document, source, output, tmp_path):
    getattr(pavix.parse.write.regen, suffix)(document, source, output)


def _through_xliff(suffix, document, source, output, tmp_path):
    pavix.parse.write.xliff(document, tmp_path / "links.xlf")
    getattr(pavix.parse.write, suffix)(pavix.parse.xliff(tmp_path / "links.xlf"), output, source)


def _through_interchange(suffix, document, source, output, tmp_path):
    pavix.parse.write.pavix(document, tmp_path / "links.pavix")
    getattr(pavix.parse.write, suffix)(pavix.parse.pavix(tmp_path / "links.pavix"), output, source)


ROADS = {
    "export": _export,
    "regeneration": _regenerate,
    "xliff": _through_xliff,
    "interchange": _through_interchange,
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("suffix", ["docx", "pptx"])
def test_links_stand_around_their_translated_words(tmp_path, suffix, road):
    source, output = tmp_path / f"links.{suffix}", tmp_path / f"links.de.{suffix}"
    MAKE[suffix](source)
    document = _translated(suffix, source)
    # The translator is offered each link's words between its two tokens.
    offered = [unit.source for unit in document.data.values() if unit.target is not None]
    assert offered == [offered for _, offered, _, _ in PARAGRAPHS[suffix]]
    ROADS[road](suffix, document, source, output, tmp_path)
    assert _marked_paragraphs(output) == [written for *_, written in PARAGRAPHS[suffix]]


# ---- what LibreOffice renders -----------------------------------------------------------------


_ANNOTATION = re.compile(
    rb"/Subtype/Link\b[^>]*?/Rect\[([^\]]*)\][^>]*?/Contents<([0-9A-Fa-f]*)>"
    rb"[^>]*?/URI\(([^)]*)\)"
)


def _pdf_links(pdf) -> list[tuple[str, str]]:
    """Every link annotation of the PDF as (its text, its address), after checking that
    pdftotext finds that text on the page under the annotation's rectangle."""
    height = float(
        re.search(
            r"Page size:\s+[\d.]+ x ([\d.]+)",
            subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout,
        ).group(1)
    )
    boxes = subprocess.run(
        ["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True
    ).stdout
    words = [
        (float(x0), float(y0), float(x1), float(y1), etree.fromstring(f"<w>{text}</w>").text)
        for x0, y0, x1, y1, text in re.findall(
            r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
            boxes,
        )
    ]
    found = []
    for rect, contents, uri in _ANNOTATION.findall(pdf.read_bytes()):
        left, bottom, right, top = (float(value) for value in rect.split())
        # The words the rectangle overlaps (a word runs on past a link into its punctuation).
        inside = " ".join(
            text
            for x0, y0, x1, y1, text in words
            if x0 < right and x1 > left and height - top <= (y0 + y1) / 2 <= height - bottom
        )
        said = " ".join(bytes.fromhex(contents.decode()).decode("utf-16").split())
        assert said in inside
        found.append((said, _address(uri.decode())))
    return found


def _expected_links(marked: list[str]) -> list[tuple[str, str]]:
    """The links of marked paragraphs as a PDF holds them: one annotation per line; words in a
    Word hyperlink and a hyperlink field inside it lead where the hyperlink leads."""
    marked = [re.sub(r"\[\[([^\]]*)\]\([^)]*\)\]", r"[\1]", text) for text in marked]
    return [
        (line, address)
        for text in marked
        for words, address in re.findall(r"\[([^\]]*)\]\(([^)]*)\)", text)
        for line in words.split("\n")
        # A link to a place in the document leads to no address.
        if line and not address.startswith("#")
    ]


@pytest.mark.slow
@pytest.mark.parametrize("suffix", ["docx", "pptx"])
def test_rendered_links_lead_from_the_translated_words(tmp_path, suffix):
    source, output = tmp_path / f"links.{suffix}", tmp_path / f"links.de.{suffix}"
    MAKE[suffix](source)
    _export(suffix, _translated(suffix, source), source, output, tmp_path)
    marked = _marked_paragraphs(output)
    rendered = _pdf_links(render_pdf(tmp_path, output, "de"))
    assert sorted(rendered) == sorted(_expected_links(marked))
    assert ("Jahresbericht", "report") in rendered and ("erster", "first") in rendered
    if suffix == "docx":
        assert ("Handbuch", "manual") in rendered and ("die Hotline", "line") in rendered


# ---- real packages of a peer's test suite -----------------------------------------------------

PEERS = {
    "docx": "docx/python-docx/features__steps__test_files__par-hyperlinks.docx",
    "pptx": "pptx/python-pptx/features__steps__test_files__ext-rels.pptx",
}


@pytest.mark.slow
@pytest.mark.parametrize("suffix", ["docx", "pptx"])
def test_peer_packages_keep_their_links(tmp_path, suffix):
    source, output = corpus_dir() / "peers" / PEERS[suffix], tmp_path / f"peer.de.{suffix}"
    document = getattr(pavix.parse, suffix)(source, "en", "de")
    for unit in document.data.values():
        unit.target = "[de] " + unit.source
    getattr(pavix.parse.write, suffix)(document, output, source)
    before, after = _marked_paragraphs(source), _marked_paragraphs(output)
    assert sum(text.count("](") for text in before) >= 1
    assert after == ["[de] " + text for text in before]
    assert sorted(_pdf_links(render_pdf(tmp_path, output, "de"))) == sorted(_expected_links(after))


# ---- refusals -----------------------------------------------------------------------------------

FIRST = {"docx": "docx:body:p/0", "pptx": "pptx:slide/1:p/0"}


@pytest.mark.parametrize("suffix", ["docx", "pptx"])
@pytest.mark.parametrize(
    "change",
    [
        lambda text: text.replace("{PAVIX_P1}", ""),
        lambda text: text.replace("{PAVIX_P1}", "").replace("{PAVIX_P2}", ""),
        lambda text: text.replace("{PAVIX_P2}", "{PAVIX_P2}{PAVIX_P2}"),
        lambda text: (
            text.replace("{PAVIX_P1}", "<")
            .replace("{PAVIX_P2}", "{PAVIX_P1}")
            .replace("<", "{PAVIX_P2}")
        ),
    ],
    ids=["opening-dropped", "both-dropped", "closing-repeated", "swapped"],
)
def test_a_translation_that_misplaces_a_link_is_refused(tmp_path, suffix, change):
    source, output = tmp_path / f"links.{suffix}", tmp_path / f"out.{suffix}"
    MAKE[suffix](source)
    output.write_bytes(b"the old output")
    document = _translated(suffix, source)
    unit = document.data[FIRST[suffix]]
    unit.target = change(unit.target)
    # An office failure and a ValueError both, as every writer's refusal of a unit is, naming
    # the output nothing was written to, the source and the unit.
    with pytest.raises(OfficeReinsertionError) as raised:
        getattr(pavix.parse.write, suffix)(document, output, source)
    assert isinstance(raised.value, ValueError)
    assert str(raised.value).startswith(f"nothing was written to {str(output)!r}: ")
    told = str(raised.value) + " ".join(getattr(raised.value, "__notes__", []))
    assert str(source) in told and FIRST[suffix] in told
    assert output.read_bytes() == b"the old output"


XLIFF = "urn:oasis:names:tc:xliff:document:1.2"


def _target_codes(target) -> tuple:
    """The link's opening and closing codes in an XLIFF target, as lxml reads them."""
    opening = next(code for code in target if etree.QName(code).localname in ("bpt", "bx"))
    closing = next(code for code in target if etree.QName(code).localname in ("ept", "ex"))
    return opening, closing


def _copy(code):
    copied = copy.deepcopy(code)
    copied.tail = None
    return copied


def _opened_twice(target) -> None:
    opening, _ = _target_codes(target)
    opening.addprevious(_copy(opening))


def _closed_twice(target) -> None:
    _, closing = _target_codes(target)
    closing.addnext(_copy(closing))


def _pair_twice(target) -> None:
    opening, closing = _target_codes(target)
    again = _copy(opening)
    again.tail = "noch einmal"
    target[-1].tail = (target[-1].tail or "") + " "
    target.extend([again, _copy(closing)])


# A translation read back from XLIFF places each link by what it is, so a link a translator
# doubled there reaches the rewriter, which refuses it naming the link's code.
@pytest.mark.parametrize("suffix", ["docx", "pptx"])
@pytest.mark.parametrize(
    "double", [_pair_twice, _opened_twice, _closed_twice], ids=["pair", "opening", "closing"]
)
def test_a_link_doubled_in_xliff_is_refused_by_the_rewriter(tmp_path, suffix, double):
    source, output, xliff = (tmp_path / name for name in (f"l.{suffix}", f"o.{suffix}", "l.xlf"))
    MAKE[suffix](source)
    pavix.parse.write.xliff(_translated(suffix, source), xliff)
    tree = etree.parse(str(xliff))
    (unit,) = (u for u in tree.iter(f"{{{XLIFF}}}trans-unit") if u.get("id") == FIRST[suffix])
    target = unit.find(f"{{{XLIFF}}}target")
    double(target)
    tree.write(str(xliff), xml_declaration=True, encoding="UTF-8")
    output.write_bytes(b"the old output")
    with pytest.raises(OfficeReinsertionError) as raised:
        getattr(pavix.parse.write, suffix)(pavix.parse.xliff(xliff), output, source)
    told = str(raised.value)
    assert re.search(r"places link code '\w+' \(\S+\) more than once", told), told
    assert str(source) in told and FIRST[suffix] in told
    assert output.read_bytes() == b"the old output"


@pytest.fixture
def standin(tmp_path, monkeypatch):
    yield from standin_session(tmp_path, monkeypatch)


@pytest.mark.parametrize("suffix", ["docx", "pptx"])
def test_the_worker_road_refuses_links_it_cannot_place(tmp_path, standin, monkeypatch, suffix):
    source, output = tmp_path / f"links.{suffix}", tmp_path / f"out.{suffix}"
    MAKE[suffix](source)
    monkeypatch.setenv("PAVIX_OFFICE_BACKEND", "python")
    document = _translated(suffix, source)
    monkeypatch.delenv("PAVIX_OFFICE_BACKEND")
    with pytest.raises(OfficeReinsertionError, match="cannot place") as raised:
        getattr(pavix.parse.write, suffix)(document, output, source)
    assert str(source) in str(raised.value) and FIRST[suffix] in str(raised.value)
    assert not output.exists()
