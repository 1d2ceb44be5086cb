"""Translations a program sets on imported units (``unit.target = ...``, a target entry's
text), written by the JSON i18n and CSV writers: a translation holding its source's tokens
has them put back, one holding raw placeholders or braces of its own is written as it
stands, and a token its source lacks is refused naming the unit. The output is read back by
the interpreter's json and csv modules; the placeholders expected are the source's as the
catalogue's own regex finds them."""

import csv
import json
import re

import pytest

from pavix.data.structure import TargetData
from pavix.exporters import export_csv, export_json_i18n
from pavix.importers import import_json_i18n

SOURCE = "Copy %s into %d folders"
PRINTF = re.compile(r"%[sd]")
TOKEN = re.compile(r"\{PAVIX_P(\d+)\}")

# (translation as set, what is written: "as set", or None for the translation with its
# tokens replaced by the source's placeholders)
WRITTEN = [
    ("Kopiere %s in %d Ordner", "as set"),
    ("Kopiere {PAVIX_P1} in {PAVIX_P2} Ordner", None),
    ("انسخ {PAVIX_P1} إلى {PAVIX_P2} مجلدات", None),
    ('Kopiere "{x}" {PAVIX_X} {PAVIX} in\n%d Ordner', "as set"),
    ("{Kopiere} \\ {PAVIX_", "as set"),
    ("", "as set"),
]


def resolved(translation):
    """The translation with each token replaced by the source's placeholder it names."""
    placeholders = PRINTF.findall(SOURCE)
    return TOKEN.sub(lambda found: placeholders[int(found.group(1)) - 1], translation)


def imported(tmp_path):
    path = tmp_path / "in.json"
    path.write_text(json.dumps({"k": SOURCE, "plain": "No placeholder"}), encoding="utf-8")
    return import_json_i18n(str(path), progress=False)


def written_json(document, tmp_path):
    export_json_i18n(document, tmp_path / "out.json", False)
    return json.loads((tmp_path / "out.json").read_text(encoding="utf-8"))["k"]


def written_csv(document, tmp_path):
    export_csv(document, tmp_path / "out.csv")
    with open(tmp_path / "out.csv", encoding="utf-8", newline="") as stream:
        rows = {row[0]: row for row in csv.reader(stream)}
    return rows["k"][2]


WRITERS = {"json": written_json, "csv": written_csv}


@pytest.mark.parametrize("writer", list(WRITERS))
@pytest.mark.parametrize(("translation", "expected"), WRITTEN)
def test_a_translation_set_on_a_unit_is_written_with_its_tokens_put_back(
    tmp_path, writer, translation, expected
):
    document = imported(tmp_path)
    document.data["k"].target = translation
    written = WRITERS[writer](document, tmp_path)
    if writer == "json" and translation == "":
        assert written == SOURCE  # an empty translation leaves the member its source
    else:
        assert written == (resolved(translation) if expected is None else translation)


@pytest.mark.parametrize(("translation", "expected"), WRITTEN)
def test_a_target_entry_set_on_a_unit_is_written_with_its_tokens_put_back(
    tmp_path, translation, expected
):
    document = imported(tmp_path)
    document.target_locale = "de"
    document.data["k"].targets["de"] = TargetData(translation)
    export_json_i18n(document, tmp_path / "out", False)
    written = json.loads((tmp_path / "out").read_text(encoding="utf-8"))["k"]
    if translation == "":
        assert written == SOURCE
    else:
        assert written == (resolved(translation) if expected is None else translation)


@pytest.mark.parametrize("writer", list(WRITERS))
@pytest.mark.parametrize("translation", ["Kopiere {PAVIX_P3}", "Kopiere {PAVIX_P1} {PAVIX_P1}"])
def test_a_token_the_source_does_not_hold_once_is_refused(tmp_path, writer, translation):
    document = imported(tmp_path)
    document.data["k"].target = translation
    with pytest.raises(ValueError, match='"k"'):
        WRITERS[writer](document, tmp_path)
