"""``pavix.stream.to_dict`` on real files: the document model opens each file as a stream
through the reader that the package serves for its format."""

import csv

import polib
import pytest

from pavix import stream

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


def _po_pairs(path):
    return [(entry.msgid, entry.msgstr) for entry in polib.pofile(str(path))]


def _csv_pairs(path):
    with open(path, encoding="utf-8", newline="") as handle:
        return [(row["source"], row["target"]) for row in csv.DictReader(handle)]


@pytest.mark.parametrize(
    ("name", "text", "oracle"),
    [("menu.po", PO, _po_pairs), ("menu.csv", CSV, _csv_pairs)],
)
def test_the_rows_of_a_file_are_its_units(tmp_path, name, text, oracle):
    path = tmp_path / name
    path.write_text(text, encoding="utf-8")
    rows = list(stream.to_dict(path, fields=["source", "target"]))
    assert [(row["source"], row["target"]) for row in rows] == oracle(path)
