"""First calls from many threads at once: right after ``import pavix``, 16 threads call every
reading function of the public modules for the first time, each in a fresh interpreter. An
import hook holds the import of one module at its start until another thread comes to a
module lock the holding thread owns, so the threads meet inside the imports on every run;
two modules that import each other at their top would then deadlock."""

import json
import subprocess
import sys
import zipfile
from pathlib import Path

import docx
import openpyxl
import pptx
import pytest

import pavix
from pavix.logic import Pavix

CHILD = Path(__file__).with_name("first_calls_child.py")
THREADS = 16
READING_MODULES = ("parse", "stream", "parse.async_", "stream.async_")

PO = 'msgid ""\nmsgstr "Language: de\\n"\n\nmsgid "Open"\nmsgstr "Öffnen"\n'
TMX = (
    '<?xml version="1.0"?><tmx version="1.4"><header srclang="en" datatype="plaintext" '
    'segtype="sentence" adminlang="en" o-tmf="x" creationtool="t" creationtoolversion="1"/>'
    '<body><tu tuid="1"><tuv xml:lang="en"><seg>Open</seg></tuv>'
    '<tuv xml:lang="de"><seg>Öffnen</seg></tuv></tu></body></tmx>'
)
XLIFF = (
    '<?xml version="1.0"?><xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file original="f" source-language="en" target-language="de" datatype="plaintext"><body>'
    '<trans-unit id="1"><source>Open</source><target>Öffnen</target></trans-unit>'
    "</body></file></xliff>"
)
HTML = "<!DOCTYPE html><html><head><title>t</title></head><body><p>Open</p></body></html>"
IDML_STORY = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<idPkg:Story xmlns:idPkg="http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging" '
    'DOMVersion="8.0"><Story Self="u1"><ParagraphStyleRange><CharacterStyleRange>'
    "<Content>Open</Content></CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"
)


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    """One small file of each input format, by the name of the reading function."""
    folder = tmp_path_factory.mktemp("first-calls")
    files = {}

    def put(name, suffix, text):
        files[name] = str(folder / f"en-de.{suffix}")
        Path(files[name]).write_text(text, encoding="utf-8")

    put("po", "po", PO)
    put("tmx", "tmx", TMX)
    put("xliff", "xliff", XLIFF)
    put("html", "html", HTML)
    put("json_i18n", "json", json.dumps({"menu": {"open": "Open"}}))
    put("csv", "csv", "en,de\nOpen,Öffnen\n")
    files["csv_targets"] = str(folder / "targets.csv")
    Path(files["csv_targets"]).write_text("en,de,fr\nOpen,Öffnen,Ouvrir\n", encoding="utf-8")
    for name, rows in (("xlsx", [["en", "de"]]), ("xlsx_targets", [["en", "de", "fr"]])):
        book = openpyxl.Workbook()
        for row in rows + [["Open", "Öffnen", "Ouvrir"][: len(rows[0])]]:
            book.active.append(row)
        files[name] = str(folder / f"{name}.xlsx")
        book.save(files[name])
    files["idml"] = str(folder / "page.idml")
    with zipfile.ZipFile(files["idml"], "w") as package:
        package.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        package.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
        package.writestr("Stories/Story_u1.xml", IDML_STORY)
    made = docx.Document()
    made.add_paragraph("Open")
    files["docx"] = str(folder / "page.docx")
    made.save(files["docx"])
    deck = pptx.Presentation()
    deck.slides.add_slide(deck.slide_layouts[5]).shapes.add_textbox(0, 0, 9, 9).text = "Open"
    files["pptx"] = str(folder / "deck.pptx")
    deck.save(files["pptx"])
    document = pavix.parse.po(files["po"], progress=False)
    files["pavix"] = str(folder / "units.pavix")
    pavix.write.pavix(document, files["pavix"])
    files["pavix_json"] = str(folder / "units.json")
    Pavix(document).output(files["pavix_json"])
    return files, folder


def reading_calls(files, folder):
    """Every reading function of the public modules with the positional arguments of a call
    that reads its file: (dotted name below ``pavix``, arguments)."""
    special = {
        "po_targets": [files["po"], {"de": files["po"]}],
        "files": [[files["po"], files["tmx"]]],
        "file": [files["xliff"]],
        "to_dict": [files["po"]],
        "tmx_parallel": [files["tmx"]],
        "tmx_batches": [files["tmx"]],
    }
    calls = []
    for path in READING_MODULES:
        module = pavix
        for part in path.split("."):
            module = getattr(module, part)
        for name in module.__all__:
            function = getattr(module, name)
            if isinstance(function, type) or not callable(function):
                continue
            if name == "write_jsonl":
                given = [files["po"], str(folder / f"{path}.jsonl")]
            else:
                given = special.get(name) or [files[name]]
            calls.append((f"{path}.{name}", given))
    return calls


@pytest.mark.parametrize("meet", ["pavix.parsers", "pavix.office", "pavix.io"])
def test_first_calls_of_every_reading_function_from_16_threads(inputs, meet):
    files, folder = inputs
    calls = reading_calls(files, folder)
    assert len(calls) > 60  # the four modules' reading functions, none left out
    config = {"calls": calls, "meet": meet, "threads": THREADS}
    done = subprocess.run(
        [sys.executable, str(CHILD), json.dumps(config)],
        capture_output=True,
        text=True,
        check=False,
        timeout=600,  # a hang (threads waiting for each other) fails here, not the session
    )
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout.strip().splitlines()[-1])
    assert report["failures"] == []
    # The held import waited until another thread came to it: the threads met inside it.
    assert report["held"] and report["met"] and not report["timed_out"]
