"""Every reader's documents through every writer and back through the written format's reader:
units may differ only by what the README's loss ledger says the format cannot carry. The
written files are judged by msgfmt -c, xmllint, the csv and json modules, openpyxl and
html5lib."""

import round_trip_matrix as matrix


def test_every_reader_and_writer_pair_keeps_what_its_format_carries(corpus, tmp_path):
    cells = matrix.run_matrix(corpus, tmp_path)
    readers = {reader for reader, _ in matrix.sample(corpus)}
    assert {key for key, cell in cells.items() if cell.files} == {
        (reader, writer) for reader in readers for writer in matrix.WRITERS
    }
    assert sum(cell.units for cell in cells.values()) > 40000
    problems = {key: cell.problems[:3] for key, cell in cells.items() if cell.problems}
    assert problems == {}
