"""The README's usage examples, run as a user runs them: each block in order, in one folder
holding the inputs the section names, in a fresh interpreter, the translation memory on the
test server. An example that stops working fails here."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import docx
import polib
import pptx
from openpyxl import load_workbook

README = Path(__file__).resolve().parents[2] / "README.md"
SAMPLE = README.parent / "demo" / "sample.de.po"
PAGE = (
    "<!DOCTYPE html><html lang='en'><head><meta charset='utf-8'><title>Welcome</title></head>"
    "<body><h1>Welcome</h1><p>Read the <a href='guide.html'>guide</a> first.</p></body></html>"
)


def usage_blocks():
    section = README.read_text(encoding="utf-8").split("\n## Usage\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, re.S)


def make_inputs(folder):
    shutil.copy(SAMPLE, folder / "messages.po")
    guide = docx.Document()
    guide.add_heading("User guide", 1)
    guide.add_paragraph("Open the file menu.")
    guide.save(folder / "guide.docx")
    deck = pptx.Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[1])
    slide.shapes.title.text = "Release notes"
    slide.placeholders[1].text = "Faster imports"
    deck.save(folder / "slides.pptx")
    (folder / "page.html").write_text(PAGE, encoding="utf-8")


def test_the_section_holds_ten_examples():
    assert len(usage_blocks()) == 10


def test_every_usage_example_runs_and_does_what_it_says(tmp_path, fresh_dsn):
    make_inputs(tmp_path)
    environment = dict(os.environ, PAVIX_DSN=fresh_dsn)
    outputs = []
    for number, code in enumerate(usage_blocks(), start=1):
        done = subprocess.run(
            [sys.executable, "-c", code],
            cwd=tmp_path,
            env=environment,
            capture_output=True,
            text=True,
            timeout=300,
        )
        assert done.returncode == 0, f"example {number} failed:\n{code}\n{done.stderr}"
        outputs.append(done.stdout)
    # What the examples promise, judged by the libraries a user would check them with.
    assert "untranslated: Not translated yet" in outputs[0]
    catalogue = {entry.msgid: entry.msgstr for entry in polib.pofile(tmp_path / "messages.po")}
    regenerated = polib.pofile(tmp_path / "messages.regenerated.po")
    assert {entry.msgid: entry.msgstr for entry in regenerated} == catalogue
    assert load_workbook(tmp_path / "review.xlsx").active.max_row > 1
    assert (
        docx.Document(tmp_path / "guide.de.docx").paragraphs[1].text == "[de] Open the file menu."
    )
    titles = [
        shape.text for shape in pptx.Presentation(tmp_path / "slides.de.pptx").slides[0].shapes
    ]
    assert "[de] Release notes" in titles
    assert "[fr] Welcome" in (tmp_path / "page.fr.html").read_text(encoding="utf-8")
    assert "Willkommen bei pavix" in outputs[6]
    assert "in the menu: ['po-3']" in outputs[7]
    assert outputs[8].split()[-3:] == ["36", "source", "words"]
    assert (tmp_path / "messages.async.xlf").stat().st_size > 0
