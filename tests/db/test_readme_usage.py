"""The README's usage examples, run as a user runs them: each block in order, in one folder
holding the inputs the section names, in a fresh interpreter; the translation-memory example
on the test server, every other one without it. An example that stops working fails here."""

import ast
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import docx
import polib
import pptx
import pytest
from lxml import etree
from openpyxl import load_workbook

import pavix

README = Path(__file__).resolve().parents[2] / "README.md"
SAMPLE = README.parent / "demo" / "sample.de.po"
PAGE = (
    "<!DOCTYPE html><html lang='en'><head><meta charset='utf-8'><title>Welcome</title></head>"
    "<body><h1>Welcome</h1><p>Read the <a href='guide.html'>guide</a> first.</p></body></html>"
)


def usage_blocks():
    section = README.read_text(encoding="utf-8").split("\n## Usage\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, re.S)


# The block of the line-feed recipe, among the notes before the ten jobs.
RECIPE = "messages.marked.po"


def jobs():
    return [code for code in usage_blocks() if RECIPE not in code]


def recipe():
    [code] = [code for code in usage_blocks() if RECIPE in code]
    return code


def _memory_job(code):
    return "PAVIX_DSN" in code


def run_block(code, folder, environment=None):
    """The block's standard output, run as a script in ``folder``; fails with its errors."""
    done = subprocess.run(
        [sys.executable, "-c", code],
        cwd=folder,
        env=environment,
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert done.returncode == 0, f"the example failed:\n{code}\n{done.stderr}"
    return done.stdout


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


def test_the_section_holds_ten_jobs_and_the_line_feed_recipe():
    assert len(jobs()) == 10
    assert recipe()
    assert [number for number, code in enumerate(jobs(), start=1) if _memory_job(code)] == [7]


def test_the_asynchronous_example_calls_nothing_blocking_in_its_coroutine():
    [code] = [code for code in jobs() if "async def" in code]
    [coroutine] = [
        node for node in ast.walk(ast.parse(code)) if isinstance(node, ast.AsyncFunctionDef)
    ]
    calls = [ast.unparse(node.func) for node in ast.walk(coroutine) if isinstance(node, ast.Call)]
    assert [call for call in calls if call.startswith("pavix.") and ".async_." not in call] == []


def test_every_usage_example_runs_and_does_what_it_says(tmp_path):
    """Every block but the translation memory's, which needs a server (the test below)."""
    make_inputs(tmp_path)
    outputs = [
        None if _memory_job(code) else run_block(code, tmp_path) for code in [recipe(), *jobs()]
    ][1:]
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
    assert "in the menu: ['po-3']" in outputs[7]
    assert outputs[8].split()[-3:] == ["36", "source", "words"]
    # The asynchronous example read every unit and wrote them, as the blocking reader reads.
    count = len(pavix.parse.po(tmp_path / "messages.po", progress=False).data)
    assert outputs[9].startswith(f"{count} units read and written")
    written = etree.parse(str(tmp_path / "messages.async.xlf")).getroot()
    assert len(list(written.iter("{*}trans-unit"))) == count


def test_the_memory_example_runs_on_the_server(tmp_path, fresh_dsn):
    make_inputs(tmp_path)
    [code] = [code for code in jobs() if _memory_job(code)]
    output = run_block(code, tmp_path, dict(os.environ, PAVIX_DSN=fresh_dsn))
    assert "Willkommen bei pavix" in output


LINE_FEEDS = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n\n'
    'msgid "\\nUsage: pavix [FILE]"\nmsgstr ""\n\n'
    'msgid "Done.\\n"\nmsgstr ""\n\n'
    'msgid "\\n\\nTwo lines first\\n"\nmsgstr ""\n\n'
    'msgid "Plain"\nmsgstr ""\n'
)


def test_the_line_feed_recipe_writes_what_msgfmt_accepts_where_the_idiom_is_refused(tmp_path):
    (tmp_path / "messages.po").write_text(LINE_FEEDS, encoding="utf-8")
    naive = recipe().replace("unit.source[: len(unit.source) - len(body)] + ", "")
    with pytest.raises(AssertionError, match="nothing was written to"):
        run_block(naive, tmp_path)
    run_block(recipe(), tmp_path)
    marked = tmp_path / "messages.marked.po"
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(marked)], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    assert {entry.msgid: entry.msgstr for entry in polib.pofile(marked)} == {
        "\nUsage: pavix [FILE]": "\n[xx] Usage: pavix [FILE]",
        "Done.\n": "[xx] Done.\n",
        "\n\nTwo lines first\n": "\n\n[xx] Two lines first\n",
        "Plain": "[xx] Plain",
    }
