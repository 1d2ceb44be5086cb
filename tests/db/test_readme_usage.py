"""The README's usage examples, run as a user runs them: each block in order, in one folder
holding the inputs the section names, in a fresh interpreter; the translation-memory example
on the test server, every other one without it. An example that stops working fails here."""

import ast
import csv
import gettext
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


def blocks(section):
    text = README.read_text(encoding="utf-8").split(f"\n## {section}\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", text, re.S)


def jobs():
    """The usage section's blocks: the jobs, in order."""
    return blocks("Usage")


def reference_block(mark):
    [code] = [code for code in blocks("Reference") if mark in code]
    return code


def recipe():
    """The line-feed recipe of the reference."""
    return reference_block("messages.marked.po")


def semicolon_recipe():
    """The reference's rewrite of a CSV saved with semicolons."""
    return reference_block('delimiter=";"')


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


def test_the_section_holds_eleven_jobs_and_the_reference_its_recipes():
    assert len(jobs()) == 11
    assert recipe() and semicolon_recipe()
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
    untranslated = {
        entry.msgid
        for entry in polib.pofile(tmp_path / "messages.po")
        if not (entry.msgstr or entry.msgid_plural or entry.obsolete)
    }
    assert untranslated  # the sample holds a message to translate
    outputs = [None if _memory_job(code) else run_block(code, tmp_path) for code in jobs()]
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
    # The bounded-memory translation marked what was untranslated and kept the rest.
    translated = tmp_path / "messages.translated.po"
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(translated)], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    marked = {entry.msgid: entry.msgstr for entry in polib.pofile(translated)}
    assert {msgid: marked[msgid] for msgid in untranslated} == {
        msgid: "[de] " + msgid for msgid in untranslated
    }
    assert {msgid: text for msgid, text in marked.items() if msgid not in untranslated} == {
        msgid: text for msgid, text in catalogue.items() if msgid not in untranslated
    }
    # The asynchronous example read every unit and wrote them, as the blocking reader reads.
    count = len(pavix.parse.po(tmp_path / "messages.po", progress=False).data)
    assert outputs[10].startswith(f"{count} units read and written")
    written = etree.parse(str(tmp_path / "messages.async.xlf")).getroot()
    assert len(list(written.iter("{*}trans-unit"))) == count


# The caller's logging set-up before the memory job, and what shows on its standard error:
# pavix's INFO lines only where the caller's root logger takes INFO.
CALLER_SET_UPS = {
    "none": ("", False),
    "root at INFO": ("import logging\nlogging.basicConfig(level=logging.INFO)\n", True),
    "root at WARNING": ("import logging\nlogging.basicConfig(level=logging.WARNING)\n", False),
}


@pytest.mark.parametrize("set_up", CALLER_SET_UPS.values(), ids=CALLER_SET_UPS)
def test_the_memory_example_prints_its_matches_and_nothing_of_pavix(tmp_path, fresh_dsn, set_up):
    make_inputs(tmp_path)
    prelude, info_on_stderr = set_up
    [code] = [code for code in jobs() if _memory_job(code)]
    done = subprocess.run(
        [sys.executable, "-c", prelude + code],
        cwd=tmp_path,
        env=dict(os.environ, PAVIX_DSN=fresh_dsn),
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    # Every line on standard output is one the job printed: a match and its translation.
    assert lines and all(re.fullmatch(r"\w+ \d\.\d\d \S.* -> .*", line) for line in lines), lines
    assert any("Willkommen bei pavix" in line for line in lines)
    assert ("INFO:pavix" in done.stderr) == info_on_stderr, done.stderr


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


def _streamed_translation():
    """The job that translates a catalogue in bounded memory."""
    [code] = [code for code in jobs() if "StreamingStructure(" in code]
    return code


@pytest.mark.parametrize("catalogue", ["line feeds", "sphinx.pot"])
def test_the_streamed_translation_marks_msgids_that_begin_with_line_feeds(
    tmp_path, corpus, catalogue
):
    if catalogue == "line feeds":
        (tmp_path / "messages.po").write_text(LINE_FEEDS, encoding="utf-8")
    else:
        # A real template: msgids that begin with a line feed, and a header without Language
        # or Plural-Forms.
        shutil.copy(corpus / "peers/po/sphinx/sphinx__locale__sphinx.pot", tmp_path / "messages.po")
    original = polib.pofile(tmp_path / "messages.po")
    assert any(entry.msgid.startswith("\n") for entry in original)
    job = _streamed_translation()
    run_block(job, tmp_path)
    translated = tmp_path / "messages.translated.po"
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(translated)], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    written = {(entry.msgctxt, entry.msgid): entry for entry in polib.pofile(translated)}

    def marked(source):
        body = source.lstrip("\n")
        return source[: len(source) - len(body)] + "[de] " + body

    for entry in original:
        if entry.obsolete:
            continue
        got = written[(entry.msgctxt, entry.msgid)]
        if entry.msgid_plural:  # German's two forms
            expected = {0: marked(entry.msgid), 1: marked(entry.msgid_plural)}
            assert got.msgstr_plural == expected, entry.msgid
        else:
            assert got.msgstr == (entry.msgstr or marked(entry.msgid)), entry.msgid
    # As the job stood, the mark before the line feeds, which msgfmt refuses: nothing written.
    naive = re.sub(r"\n +body = [^\n]*", "", job).replace(
        'unit.source[: len(unit.source) - len(body)] + "[de] " + body', '"[de] " + unit.source'
    )
    assert "body" not in naive
    translated.unlink()
    with pytest.raises(AssertionError, match="nothing was written to"):
        run_block(naive, tmp_path)
    assert not translated.exists()


def test_the_semicolon_recipe_brings_a_semicolon_review_back_into_the_catalogue(tmp_path):
    shutil.copy(SAMPLE, tmp_path / "messages.po")
    catalogue = pavix.parse.po(tmp_path / "messages.po", progress=False)
    pavix.parse.write.csv(catalogue, tmp_path / "review.commas.csv")
    # What a spreadsheet in a German locale saves: the same cells between semicolons, and
    # one translation the reviewer changed.
    with open(tmp_path / "review.commas.csv", newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file))
    target = rows[0].index("target")
    reviewed_row = next(row for row in rows[1:] if row[target])
    reviewed_row[target] = "[reviewed] " + reviewed_row[target]
    with open(tmp_path / "review.csv", "w", newline="", encoding="utf-8") as file:
        csv.writer(file, delimiter=";").writerows(rows)
    done = subprocess.run(
        [sys.executable, "-c", semicolon_recipe()], cwd=tmp_path, capture_output=True, text=True
    )
    assert done.returncode == 0, done.stderr
    assert "placed none" not in done.stderr
    texts = [entry.msgstr for entry in polib.pofile(tmp_path / "messages.reviewed.po")]
    assert reviewed_row[target] in texts


TEMPLATE = (
    '# Messages of the sample program.\nmsgid ""\nmsgstr ""\n'
    '"Project-Id-Version: sample 1.0\\n"\n"Language: \\n"\n'
    '"Content-Type: text/plain; charset=CHARSET\\n"\n'
    '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n\n'
    '#: main.c:10\n#, c-format\nmsgid "Hello, %s!"\nmsgstr ""\n\n'
    'msgctxt "menu"\nmsgid "Open"\nmsgstr ""\n\n'
    '#, c-format\nmsgid "%d file copied"\nmsgid_plural "%d files copied"\n'
    'msgstr[0] ""\nmsgstr[1] ""\n\n'
    'msgid "Not reviewed yet"\nmsgstr ""\n'
)
UNFINISHED = "Not reviewed yet"


def _translate_as_a_tool_does(xliff):
    """Gives every trans-unit a target "[de] " + its source, marked done but for one the
    tool leaves unfinished, as a CAT tool saves the file."""
    tree = etree.parse(str(xliff))
    for unit in tree.getroot().iter("{*}trans-unit"):
        source = unit.find("{*}source")
        target = unit.find("{*}target")
        if target is None:
            target = etree.Element(source.tag.replace("source", "target"))
            source.addnext(target)
        for child in list(target):
            target.remove(child)
        target.text = "[de] " + (source.text or "")
        for child in source:
            target.append(etree.fromstring(etree.tostring(child)))
        target.set(
            "state", "needs-review-translation" if source.text == UNFINISHED else "translated"
        )
    tree.write(str(xliff), xml_declaration=True, encoding="UTF-8")


def test_the_first_job_makes_a_catalogue_gettext_answers_with_from_a_template(tmp_path):
    blocks_of_the_job = blocks("First job: a language's catalogue from its template")
    assert len(blocks_of_the_job) == 2
    (tmp_path / "messages.pot").write_text(TEMPLATE, encoding="utf-8")
    run_block(blocks_of_the_job[0], tmp_path)
    catalogue = polib.pofile(tmp_path / "de.po")
    assert catalogue.metadata["Language"] == "de"
    assert catalogue.metadata["Plural-Forms"].replace(" ", "").startswith("nplurals=2;plural=")
    _translate_as_a_tool_does(tmp_path / "de.xlf")
    run_block(blocks_of_the_job[1], tmp_path)
    translated = tmp_path / "de.po"
    done = subprocess.run(
        ["msgfmt", "-c", "-o", str(tmp_path / "de.mo"), str(translated)], capture_output=True
    )
    assert done.returncode == 0, done.stderr.decode()
    entries = {entry.msgid: entry for entry in polib.pofile(translated)}
    assert entries["Open"].msgctxt == "menu"
    assert entries["Hello, %s!"].occurrences == [("main.c", "10")]
    assert {msgid for msgid, entry in entries.items() if entry.fuzzy} == {UNFINISHED}
    with open(tmp_path / "de.mo", "rb") as compiled:
        answers = gettext.GNUTranslations(compiled)
    assert answers.gettext("Hello, %s!") == "[de] Hello, %s!"
    assert answers.pgettext("menu", "Open") == "[de] Open"
    for count in range(0, 202):
        expected = "[de] %d file copied" if count == 1 else "[de] %d files copied"
        assert answers.ngettext("%d file copied", "%d files copied", count) == expected, count
