"""A sheet unit pickles to the same bytes whether or not its inline codes were read first:
the codes packed at import are made for the pickle as a read would make them."""

import csv
import pickle

import pytest

from pavix.exporters import export_xlsx
from pavix.importers import import_csv, import_xlsx, stream_csv

ROWS = [
    ("id", "source", "target"),
    ("u1", "A <i>b</i> {x} {y} %s %d <b>c</b> {x}", "C <i>d</i> {y} {x} %d %s <b>e</b>"),
    ("u2", "{a} {a} {a}", "{a} {a}"),
    ("u3", "Plain text", "Schlichter Text"),
]
LANGUAGE_COLUMNS = [("en", "de", "fr"), ("Open <b>{name}</b>", "<b>{name}</b> öffnen", "Ouvrir")]


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as handle:
        csv.writer(handle).writerows(rows)
    return path


def read_codes(unit):
    if unit.tags is not None:
        _ = unit.tags.source_tag_map, unit.tags.target_parts
    for target in unit.targets.values():
        if target.tags is not None:
            _ = target.tags.tag_map


def sheet(tmp_path, rows, suffix):
    path = write_csv(tmp_path / "units.en-de.csv", rows)
    if suffix == "csv":
        return path
    xlsx = tmp_path / "units.en-de.xlsx"
    export_xlsx(import_csv(str(path)), xlsx)
    return xlsx


READS = {
    "csv": lambda path: import_csv(str(path), include_tags=True).data,
    "csv without a bar": lambda path: import_csv(str(path), include_tags=True, progress=False).data,
    "csv stream": lambda path: dict(stream_csv(str(path), include_tags=True).items),
    "xlsx": lambda path: import_xlsx(str(path), include_tags=True).data,
}


@pytest.mark.parametrize("rows", [ROWS, LANGUAGE_COLUMNS], ids=["id columns", "language columns"])
@pytest.mark.parametrize("read", list(READS))
def test_pickle_bytes_do_not_depend_on_whether_the_codes_were_read(tmp_path, rows, read):
    path = sheet(tmp_path, rows, "xlsx" if read == "xlsx" else "csv")
    untouched = READS[read](path)
    touched = READS[read](path)
    for unit in touched.values():
        read_codes(unit)
    assert any(unit.tags is not None for unit in touched.values())
    assert untouched == touched
    for unit_id in untouched:
        assert pickle.dumps(untouched[unit_id]) == pickle.dumps(touched[unit_id]), unit_id
