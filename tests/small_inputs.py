"""One small file of each input format, made in a folder of the test's: what a first call of
each reading function reads."""

import json
import zipfile
from pathlib import Path

import docx
import openpyxl
import pptx

import pavix
from pavix.logic import Pavix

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


def small_inputs(folder: Path) -> dict[str, str]:
    """The path of each file, by the name of the reading function that reads it."""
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
    return files
