"""``pavix.stream.to_dict`` and ``iter_file_rows`` on real files: both open each file as a
stream through the reader of its detected format, their arguments checked once at the
call."""

import csv
import json
import xml.etree.ElementTree as ElementTree

import polib
import pytest
from call_walk_script import call_walk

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
@pytest.mark.parametrize("read", ["to_dict", "iter_file_rows"])
def test_the_rows_of_a_file_are_its_units(tmp_path, name, text, oracle, read):
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    fields = (DictField.SOURCE, DictField.TARGET)
    if read == "to_dict":
        rows = stream.to_dict(path, fields=["source", "target"])
    else:
        rows = iter_file_rows(path, "", "", "", fields, StringMode.SANITIZED)
    assert [(row["source"], row["target"]) for row in rows] == oracle(path)


FIELDS = (DictField.SOURCE,)


# Refused at the call, before the file is looked at (it does not exist): each names the
# function and the argument, as the public reading functions do.
@pytest.mark.parametrize(
    ("arguments", "keywords", "error", "message"),
    [
        (
            ("en", "", "", FIELDS, "raw"),
            {"runtime_placeholders": 1},
            TypeError,
            r"^iter_file_rows\(\): argument 'runtime_placeholders': bool object expected; got int",
        ),
        (
            ("en", "", "", FIELDS, "raw"),
            {"inline_placeholders": None},
            TypeError,
            r"^iter_file_rows\(\): argument 'inline_placeholders': bool",
        ),
        (
            (b"en", "", "", FIELDS, "raw"),
            {},
            TypeError,
            r"^iter_file_rows\(\): argument 'source_language': str object expected; got bytes",
        ),
        (("en", "", 7, FIELDS, "raw"), {}, TypeError, r"argument 'domain': str object expected"),
        (
            ("en", "", "", FIELDS, 1),
            {},
            TypeError,
            r"argument 'strings': union\[pavix\.data\.interchange_types\.StringMode, str\]",
        ),
        (("en", "", "", FIELDS, "shouting"), {}, ValueError, "shouting"),
        (
            ("en", "", "", ("source", DictField.SOURCE), "raw"),
            {},
            ValueError,
            "^duplicate dictionary field: source$",
        ),
    ],
)
def test_file_rows_refuse_wrong_arguments_at_the_call(
    tmp_path, arguments, keywords, error, message
):
    missing = tmp_path / "missing.po"
    with pytest.raises(error, match=message):
        iter_file_rows(missing, *arguments, **keywords)


def test_file_rows_take_a_path_object_and_open_the_file_at_the_first_row(tmp_path):
    path = tmp_path / "menu.po"
    rows = iter_file_rows(path, "", "", "", FIELDS, StringMode.RAW)
    path.write_text(PO, encoding="utf-8")
    assert [row["source"] for row in rows] == [entry.msgid for entry in polib.pofile(str(path))]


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
    # The document model's function and the public ones take the same road.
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


@pytest.mark.parametrize(("name", "text"), [("menu.po", PO), ("menu.tmx", TMX), ("en.json", JSON)])
def test_the_rows_of_a_file_pass_one_checker(tmp_path, name, text):
    # The file is opened below the check by its format's reader, which checks nothing again.
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    # Each read by its name and the checker naming its call.
    reads = {
        "stream.to_dict": lambda: list(stream.to_dict(path, "en", "de", "", fields=FIELDS)),
        "iter_file_rows": lambda: list(iter_file_rows(path, "en", "de", "", FIELDS, "raw")),
    }
    expected = {read: read_rows() for read, read_rows in reads.items()}
    checked = []
    watched = call_walk._watch_checkers(checked)
    try:
        for read, read_rows in reads.items():
            checked.clear()
            assert read_rows() == expected[read]
            assert [checker for checker, _given, _named in checked] == [f"<checker of {read}()>"]
    finally:
        for namespace, name, checker in watched:
            setattr(namespace, name, checker)
