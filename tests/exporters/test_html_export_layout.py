"""Where a block's text stands after the HTML export. A block with child elements has one unit
for all its own text runs (those around nested blocks too); a translation that keeps that text
leaves every run where it was, and a new one is written where the block's text starts, after
whatever comes before it. Judged by html5lib: the text runs of each table cell, in order."""

import dataclasses

import html5lib
import pytest
from peer_files import shard

import pavix.parse
import pavix.parse.write as write
import pavix.parse.write.regen as regen


def cell_runs(data: bytes) -> list[list[str]]:
    """Per td or th, its text runs in document order, white space folded."""
    root = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
    cells = []
    for cell in root.iter():
        if cell.tag in ("td", "th"):
            runs = [" ".join(text.split()) for text in cell.itertext()]
            cells.append([run for run in runs if run])
    return cells


def cell_texts(data: bytes) -> list[str]:
    return [" ".join(runs) for runs in cell_runs(data)]


def export(tmp_path, page: str, translations: dict[str, str] | None):
    """The page exported with `translations` (source to target), or with every unit's own
    source as its translation when none are given."""
    source = tmp_path / "page.html"
    source.write_text(f"<table><tr>{page}</tr></table>", encoding="utf-8")
    document = pavix.parse.html(str(source), "en", "de")
    for unit in document.data.values():
        unit.target = unit.source if translations is None else translations[unit.source]
    out = tmp_path / "out.html"
    write.html(document, str(out), str(source))
    return source.read_bytes(), out.read_bytes()


UNCHANGED = [
    "<td>Intro <p>Para</p> tail <div>box</div> more</td>",
    "<td>\n  <p>Para</p>\n  Loose text after the paragraph\n</td>",
    "<td><b>Bold</b> start <p>Para</p> tail with <i>code</i></td>",
    "<td><ul><li>Item<ul><li>Sub</li></ul>item tail</li></ul>cell tail</td>",
    "<th>Head <!-- note --> <p>Para</p> tail &amp; more</th>",
]


@pytest.mark.parametrize("page", UNCHANGED)
def test_units_that_keep_their_text_keep_every_run_in_place(tmp_path, page):
    source, out = export(tmp_path, page, None)
    assert cell_runs(out) == cell_runs(source)


TRANSLATED = [
    # A block's only text, after a nested block: the translation stays after it.
    (
        "<td><p>Para</p>Loose text</td>",
        {"Para": "Absatz", "Loose text": "Freier Text"},
        ["Absatz", "Freier Text"],
    ),
    (
        "<td><div>box</div>Press <b>OK</b> now</td>",
        {"Press {PAVIX_P1}OK{PAVIX_P2} now": "Drücken Sie {PAVIX_P1}OK{PAVIX_P2} jetzt"},
        ["box", "Drücken Sie", "OK", "jetzt"],
    ),
    # Inline content that starts with a code starts at that code.
    (
        "<td><div>box</div><b>OK</b><p>Para</p></td>",
        {"{PAVIX_P1}OK{PAVIX_P2}": "{PAVIX_P1}Gut{PAVIX_P2}", "Para": "Absatz"},
        ["box", "Gut", "Absatz"],
    ),
    # White space before the block's text stays; the text itself gives way.
    (
        "<td>\n <p>Para</p>\n Loose</td>",
        {"Para": "Absatz", "Loose": "Frei"},
        ["Absatz", "Frei"],
    ),
    # Several runs are one unit, a code where the paragraph between them stands: each run of
    # its translation is written on its side of the paragraph.
    (
        "<td>Intro <p>Para</p> tail</td>",
        {"Intro {PAVIX_P1} tail": "Einleitung {PAVIX_P1} Ende", "Para": "Absatz"},
        ["Einleitung", "Absatz", "Ende"],
    ),
]


@pytest.mark.parametrize("page, translations, runs", TRANSLATED)
def test_a_translation_is_written_where_the_blocks_text_starts(tmp_path, page, translations, runs):
    _, out = export(tmp_path, page, translations)
    assert cell_runs(out) == [runs]


def test_same_text_with_other_codes_is_a_translation(tmp_path):
    source = tmp_path / "page.html"
    source.write_text('<p>See <a href="/en">the guide</a></p>', encoding="utf-8")
    document = pavix.parse.html(str(source), "en", "de")
    [unit] = document.data.values()
    unit.target = unit.source
    unit.tags.target_parts = list(unit.tags.source_parts)
    unit.tags.target_tag_map = {
        ref: dataclasses.replace(code, attributes={**code.attributes, "href": "/de"})
        if "href" in code.attributes
        else code
        for ref, code in unit.tags.source_tag_map.items()
    }
    out = tmp_path / "out.html"
    write.html(document, str(out), str(source))
    root = html5lib.parse(out.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
    assert [a.get("href") for a in root.iter("a")] == ["/de"]


def _corpus_pages(corpus):
    return sorted(path for path in corpus.rglob("*") if path.suffix in (".html", ".htm"))


@pytest.mark.parametrize("index", range(2))
def test_corpus_pages_regenerated_unchanged_keep_each_cells_text(corpus, tmp_path, index):
    pages = shard(_corpus_pages(corpus), index, 2)
    assert pages
    for number, page in enumerate(pages):
        document = pavix.parse.html(str(page), progress=False)
        for unit in document.data.values():
            unit.target = unit.source
        out = tmp_path / f"{number}.html"
        regen.html(document, str(page), str(out))
        assert cell_texts(out.read_bytes()) == cell_texts(page.read_bytes()), page
