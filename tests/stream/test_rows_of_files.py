"""``pavix.stream.to_dict`` on real files: the document model opens each file as a stream
through the reader that the package serves for its format."""

import csv
import json
import xml.etree.ElementTree as ElementTree

import polib
import pytest

import pavix.parse
from pavix import stream
from pavix.data.dict_projection import iter_file_rows
from pavix.logic import Pavix
from pavix.types import DictField, StringMode

PO = """msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Language: de\\n"

msgid "Open"
msgstr "Öffnen"

msgctxt "menu"
msgid "Close"
msgstr ""
"""

CSV = "source,target\nOpen,Öffnen\nClose,Schließen\n"
TMX = (
    '<tmx version="1.4"><header srclang="en"/><body>'
    '<tu><tuv xml:lang="en"><seg>Open</seg></tuv><tuv xml:lang="de"><seg>Öffnen</seg></tuv></tu>'
    '<tu><tuv xml:lang="en"><seg>Close</seg></tuv><tuv xml:lang="de"><seg>Zu</seg></tuv></tu>'
    "</body></tmx>"
)
XLIFF = (
    '<xliff version="1.2"><file source-language="en" target-language="de" original="m"><body>'
    '<trans-unit id="1"><source>Open</source><target>Öffnen</target></trans-unit>'
    '<trans-unit id="2"><source>Close</source><target>Schließen</target></trans-unit>'
    "</body></file></xliff>"
)
JSON = '{"menu": {"open": "Open", "close": "Close"}}'
_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def _po_pairs(path):
    return [(entry.msgid, entry.msgstr) for entry in polib.pofile(str(path))]


def _csv_pairs(path):
    with open(path, encoding="utf-8", newline="") as handle:
        return [(row["source"], row["target"]) for row in csv.DictReader(handle)]


def _tmx_pairs(path):
    pairs = []
    for unit in ElementTree.parse(path).iter("tu"):
        texts = {tuv.get(_LANG): tuv.findtext("seg") for tuv in unit.iter("tuv")}
        pairs.append((texts["en"], texts["de"]))
    return pairs


def _xliff_pairs(path):
    units = ElementTree.parse(path).iter("trans-unit")
    return [(unit.findtext("source"), unit.findtext("target")) for unit in units]


def _json_pairs(path):
    with open(path, encoding="utf-8") as handle:
        return [(text, "") for text in json.load(handle)["menu"].values()]


@pytest.mark.parametrize(
    ("name", "text", "oracle"),
    [
        ("menu.po", PO, _po_pairs),
        ("menu.csv", CSV, _csv_pairs),
        ("menu.tmx", TMX, _tmx_pairs),
        ("menu.xlf", XLIFF, _xliff_pairs),
        ("en.json", JSON, _json_pairs),
    ],
)
def test_the_rows_of_a_file_are_its_units(tmp_path, name, text, oracle):
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    rows = list(stream.to_dict(path, fields=["source", "target"]))
    assert [(row["source"], row["target"]) for row in rows] == oracle(path)


def _interchange(path, document):
    pavix.parse.write.pavix(document, path)


def _dump(path, document):
    Pavix(document).output(path)


@pytest.mark.parametrize(
    ("name", "write"),
    [
        ("menu.po", PO),
        ("menu.csv", CSV),
        ("menu.tmx", TMX),
        ("menu.xlf", XLIFF),
        ("en.json", JSON),
        ("menu.pavix", _interchange),
        ("menu.json", _dump),
    ],
)
@pytest.mark.parametrize(("source_language", "domain"), [("", ""), ("en", "ui")])
def test_a_read_checked_once_gives_the_rows_of_the_package_reading(
    tmp_path, name, write, source_language, domain
):
    # The document model's own road opens each file by the package's function of its format;
    # the public functions, which have checked everything, open it by the unchecked one.
    path = tmp_path / name
    if callable(write):
        catalogue = tmp_path / "catalogue.po"
        catalogue.write_text(PO, encoding="utf-8")
        write(path, pavix.parse.po(catalogue, "en", "de", progress=False))
    else:
        path.write_text(write, encoding="utf-8")
    fields = tuple(DictField)
    expected = list(iter_file_rows(path, source_language, "", domain, fields, StringMode.SANITIZED))
    assert expected
    assert list(stream.to_dict(path, source_language, "", domain, fields=fields)) == expected
