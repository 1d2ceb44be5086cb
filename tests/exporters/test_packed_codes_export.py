"""JSON i18n and CSV writers on imported units whose inline codes are still packed: judged
by json and csv against the texts the file held, whatever a caller did to the units between
the import and the export."""

import csv
import json

import pytest

from pavix.exporters import export_csv, export_json_i18n
from pavix.importers import import_csv, import_json_i18n

TEXTS = {
    "plain": "No placeholder here",
    "printf": "%s has %d files",
    "brace": "Hello {name}, you have {count} messages",
    "mixed": "{user} sent %s at %H:%M",
}


def untouched(unit):
    pass


def tags_read(unit):
    # Made into objects, then left as they were.
    if unit.tags is not None:
        list(unit.tags.source_tag_map.values())
        list(unit.tags.source_parts)


def source_replaced(unit):
    unit.source = "Replaced %d"


CALLERS = [
    (untouched, lambda key, text: text),
    (tags_read, lambda key, text: text),
    (source_replaced, lambda key, text: "Replaced %d"),
]


@pytest.mark.parametrize("nested", [True, False])
@pytest.mark.parametrize(("change", "expected"), CALLERS)
def test_json_i18n_writes_each_imported_text(tmp_path, change, expected, nested):
    path = tmp_path / "in.json"
    path.write_text(json.dumps(TEXTS), encoding="utf-8")
    document = import_json_i18n(str(path), progress=False)
    for unit in document.data.values():
        change(unit)
    out = tmp_path / "out.json"
    export_json_i18n(document, str(out), nested)
    written = json.loads(out.read_text(encoding="utf-8"))
    assert written == {key: expected(key, text) for key, text in TEXTS.items()}


@pytest.mark.parametrize("nested", [True, False])
def test_json_i18n_keeps_tokens_when_placeholders_are_not_resolved(tmp_path, nested):
    path = tmp_path / "in.json"
    path.write_text(json.dumps(TEXTS), encoding="utf-8")
    document = import_json_i18n(str(path), progress=False)
    out = tmp_path / "out.json"
    export_json_i18n(document, str(out), nested, resolve_placeholders=False)
    written = json.loads(out.read_text(encoding="utf-8"))
    assert written == {key: unit.source for key, unit in document.data.items()}
    assert written["printf"] != TEXTS["printf"]  # the tokens, not the placeholders


@pytest.mark.parametrize("nested", [True, False])
@pytest.mark.parametrize(
    ("edited", "written"),
    [
        # Placeholders moved: written with their positions.
        ("{PAVIX_P2} files, {PAVIX_P1}", "%2$d files, %1$s"),
        (
            "{PAVIX_P1} only",
            'unit "k", source: .* missing projected placeholder token "{PAVIX_P2}"',
        ),
    ],
)
def test_json_i18n_source_edited_over_its_packed_codes(tmp_path, nested, edited, written):
    path = tmp_path / "in.json"
    path.write_text(json.dumps({"k": "%s has %d files"}), encoding="utf-8")
    document = import_json_i18n(str(path), progress=False)
    document.data["k"].source = edited
    out = tmp_path / "out.json"
    if "unit" in written:
        with pytest.raises(ValueError, match=written):
            export_json_i18n(document, str(out), nested)
        assert not out.exists()
    else:
        export_json_i18n(document, str(out), nested)
        assert json.loads(out.read_text(encoding="utf-8")) == {"k": written}


ROWS = [
    {"id": "plain", "en": "Open the file", "de": "Datei öffnen"},
    {"id": "printf", "en": "%s has %d files", "de": "%s hat %d Dateien"},
    {"id": "swapped", "en": "%1$s of %2$d", "de": "%2$d von %1$s"},
    {"id": "no target placeholder", "en": "Delete %s?", "de": "Löschen?"},
    {"id": "brace", "en": "Hi {name}", "de": "Hallo {name}"},
]


@pytest.mark.parametrize(("change", "expected"), CALLERS)
def test_csv_writes_each_imported_text(tmp_path, change, expected):
    path = tmp_path / "in.csv"
    with open(path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.DictWriter(handle, fieldnames=["id", "en", "de"])
        writer.writeheader()
        writer.writerows(ROWS)
    document = import_csv(str(path), progress=False)
    for unit in document.data.values():
        change(unit)
    out = tmp_path / "out.csv"
    export_csv(document, str(out))
    with open(out, encoding="utf-8", newline="") as handle:
        written = list(csv.DictReader(handle))
    by_id = {row["id"]: row for row in written}
    for row in ROWS:
        assert by_id[row["id"]]["source"] == expected(row["id"], row["en"])
        assert by_id[row["id"]]["target"] == row["de"]
