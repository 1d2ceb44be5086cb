"""A document walked twice gives the same objects the second time: a field made on its first
read (inline codes, extensions) is made once and kept, and the units themselves are the same
objects. Every field reads as the record road (each code a record, packed afterwards) gives
it."""

import csv
import dataclasses
import json
from pathlib import Path

import pytest
from test_packed_roads import record_road

from pavix.importers import (
    import_csv,
    import_html,
    import_json_i18n,
    import_po,
    import_tmx,
    import_xliff,
)

DATA = Path(__file__).resolve().parent / "data"


def json_file(folder: Path) -> Path:
    path = folder / "en.json"
    texts = {"menu": {"open": "Open %s", "file.quit": "Quit <b>now</b>"}, "n": "%d files"}
    path.write_text(json.dumps(texts), encoding="utf-8")
    return path


def sheet(path: Path, header: list[str], rows) -> Path:
    with open(path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(header)
        writer.writerows(rows)
    return path


def csv_file(folder: Path) -> Path:
    rows = [("a", "Open %s", "Öffne %s"), ("b", "Plain", ""), ("c", "%d of %d", "")]
    return sheet(folder / "rows.en-de.csv", ["id", "source", "target"], rows)


def many_json_leaves(folder: Path) -> Path:
    """Leaves past the short first batch and a full one, so later batches are read, projected
    and packed on the workers; one key long enough that its packed path outgrows a worker's
    chunk, in a later batch."""
    path = folder / "many.json"
    texts = {f"k{n}": (f"Open %s, {n}" if n % 2 else f"Plain {n}") for n in range(9_000)}
    texts["section"] = {"x" * 300_000: "Quit <b>%d</b> now", "same": "same"}
    texts.update({f"after{n}": f"%d of {n}" for n in range(600)})
    path.write_text(json.dumps(texts), encoding="utf-8")
    return path


def many_rows(folder: Path) -> Path:
    """Rows past the first batch and a later one sized by its cells."""
    rows = (
        (
            f"r{n}",
            f"Open %s {n}" + "x" * 60,
            f"Öffne %s {n}" if n % 3 else "",
            "a note" if n % 5 == 0 else "",
        )
        for n in range(6_000)
    )
    return sheet(folder / "many.en-de.csv", ["id", "source", "target", "comment"], rows)


READS = {
    "po": (lambda folder: DATA / "projection_cases.po", import_po),
    "tmx": (lambda folder: DATA / "standard_attributes.tmx", import_tmx),
    "xliff": (lambda folder: DATA / "standard_attributes.xlf", import_xliff),
    "html": (lambda folder: DATA / "two_paragraphs.html", import_html),
    "json": (json_file, import_json_i18n),
    "csv": (csv_file, import_csv),
    "json, several batches": (many_json_leaves, import_json_i18n),
    "csv, several batches": (many_rows, import_csv),
}


def reached(value):
    """Every object a caller reaches from a field value, containers and records included."""
    yield value
    if isinstance(value, dict):
        for item in value.values():
            yield from reached(item)
    elif isinstance(value, list):
        for item in value:
            yield from reached(item)
    elif dataclasses.is_dataclass(value) and not isinstance(value, type):
        for field in dataclasses.fields(value):
            yield from reached(getattr(value, field.name))


def walk(units) -> list:
    return [obj for unit_id, unit in units.items() for obj in (unit_id, unit, *reached(unit))]


@pytest.mark.parametrize("fmt", list(READS))
def test_a_second_walk_meets_the_objects_of_the_first(tmp_path, fmt):
    made, read = READS[fmt]
    path = str(made(tmp_path))
    units = read(path, progress=False).data
    first = walk(units)
    second = walk(units)
    assert len(first) == len(second)
    assert all(a is b for a, b in zip(first, second, strict=True))
    with record_road():
        oracle = read(path, progress=False).data
    assert list(units) == list(oracle)
    for unit_id, unit in units.items():
        for field in dataclasses.fields(unit):
            assert getattr(unit, field.name) == getattr(oracle[unit_id], field.name), (
                unit_id,
                field.name,
            )
