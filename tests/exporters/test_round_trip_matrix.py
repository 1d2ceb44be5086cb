"""Every reader's documents through every writer and back through the written format's reader:
units may differ only by what the README's loss ledger says the format cannot carry. The
written files are judged by msgfmt -c, xmllint, the csv and json modules, openpyxl and
html5lib."""

import pytest
import round_trip_matrix as matrix

import pavix
from pavix.data.structure import BaseStructure, Comment, Data, TranslationStatus
from pavix.parse import write


def test_every_reader_and_writer_pair_keeps_what_its_format_carries(corpus, tmp_path):
    cells = matrix.run_matrix(corpus, tmp_path)
    readers = {reader for reader, _ in matrix.sample(corpus)}
    assert {key for key, cell in cells.items() if cell.files} == {
        (reader, writer) for reader in readers for writer in matrix.WRITERS
    }
    assert sum(cell.units for cell in cells.values()) > 40000
    problems = {key: cell.problems[:3] for key, cell in cells.items() if cell.problems}
    assert problems == {}


# The writers whose formats keep a state.
STATEFUL = [w for w in matrix.WRITERS if matrix.state_kept(w, "draft", True) is not None]


@pytest.mark.parametrize("writer", STATEFUL)
@pytest.mark.parametrize("translated", [True, False])
# A unit with a note is one the XML writers' fast road for plain units declines.
@pytest.mark.parametrize("noted", [False, True], ids=["plain", "noted"])
def test_every_state_comes_back_as_its_format_keeps_it(tmp_path, writer, translated, noted):
    statuses = [status for status in TranslationStatus]
    data = {
        f"u{number}": Data(
            f"source {status.value}",
            target=f"target {status.value}" if translated else None,
            status=status,
            comments=[Comment("a note")] if noted else [],
        )
        for number, status in enumerate(statuses)
    }
    document = BaseStructure(source_locale="en", target_locale="de", data=data)
    path = tmp_path / f"out.{matrix.SUFFIX[writer]}"
    getattr(write, writer)(document, str(path))
    back = getattr(pavix.parse, writer)(str(path))
    found = {unit.source: matrix.status_of(back, unit) for unit in back.data.values()}
    for status in statuses:
        read = found[f"source {status.value}"]
        assert read == matrix.state_kept(writer, status.value, translated), status
        if status is TranslationStatus.DRAFT:
            assert read not in ("translated", "reviewed", "approved")
