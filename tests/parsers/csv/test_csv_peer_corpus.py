"""Every CSV sheet of the peers corpus read by the CSV reader without a failure: its records
equal those of Python's csv module, and the units carry the cells the layout names."""

import csv

import pytest
from corpus_lookup import corpus_dir
from pavix.pavixcore import tabular_rows

from pavix.importers import import_csv


def _peer_files():
    try:
        return sorted((corpus_dir() / "peers" / "csv").glob("*/*.csv"))
    except FileNotFoundError:
        return []


FILES = _peer_files()


def test_the_corpus_is_there(corpus):
    assert len(FILES) >= 5


@pytest.mark.parametrize("path", FILES, ids=[path.name for path in FILES])
def test_peer_sheet_splits_as_the_csv_module_splits_it(path):
    reader = tabular_rows.csv_rows(str(path))
    ours = []
    while (row := reader.next_row()) is not None:
        ours.append(row)
    with open(path, encoding="utf-8-sig", newline="") as handle:
        theirs = list(csv.reader(handle))
    assert ours == theirs
    document = import_csv(
        str(path),
        "en",
        "xx",
        progress=False,
        header_mode="absent",
        source_column="B" if theirs and len(theirs[0]) > 1 else "A",
        runtime_placeholders=False,
        inline_placeholders=False,
    )
    column = 1 if theirs and len(theirs[0]) > 1 else 0
    expected = [row[column] if len(row) > column else "" for row in theirs]
    assert [unit.source for unit in document.data.values()] == expected
