"""The corpus's PO catalogues, shared out in chunks so that parallel workers split them."""

from __future__ import annotations

import csv
from pathlib import Path

import pytest

CHUNKS = 24


def po_catalogues(corpus: Path) -> list[Path]:
    """Every PO catalogue of the corpus: its own folder, then the peers' inventory."""
    found = sorted((corpus / "po").glob("*.po"))
    with (corpus / "peers" / "inventory.tsv").open(encoding="utf-8", newline="") as handle:
        rows = csv.DictReader(handle, delimiter="\t")
        found += [corpus / "peers" / row["stored_as"] for row in rows if row["format"] == "po"]
    return found


@pytest.fixture(scope="session")
def catalogues(corpus) -> list[Path]:
    found = po_catalogues(corpus)
    assert len(found) > 1000
    return found


@pytest.fixture(params=range(CHUNKS), ids=lambda index: f"chunk{index}")
def chunk(request, catalogues) -> list[Path]:
    return catalogues[request.param :: CHUNKS]
