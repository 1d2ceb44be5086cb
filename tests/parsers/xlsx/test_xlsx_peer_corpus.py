"""Every XLSX workbook of the peers corpus (spreadsheet libraries' own test files) read by
the XLSX reader without a failure, its first sheet agreeing with openpyxl cell for cell.

Documented rules where the two differ (each difference is checked to be one of them):
- Rows holding no value are no rows of the reader (openpyxl yields them empty); trailing
  empty cells are dropped on both sides.
- Texts carrying _xHHHH_ escapes: the reader decodes them as the format says (openpyxl hands
  the escape over as stored); the cells must then equal the escape's decoding.
"""

import re
import warnings

import openpyxl
import pytest
from corpus_lookup import corpus_dir

from pavix.parsers.xlsx.extraction import XlsxExtractor
from pavix.tabular import build_import_options


def _peer_files(suffix):
    try:
        root = corpus_dir() / "peers" / suffix
    except FileNotFoundError:
        return []
    return sorted(root.glob(f"*/*.{suffix}"))


FILES = _peer_files("xlsx")
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def _trimmed(rows):
    out = []
    for row in rows:
        cells = ["" if value is None else str(value) for value in row]
        while cells and cells[-1] == "":
            cells.pop()
        if cells:
            out.append(cells)
    return out


def _decoded(text):
    """The stored escapes of an openpyxl text, read as the format says (surrogate pairs and
    _x005F_ included), independently of the reader: through UTF-16."""
    units = []
    position = 0
    for match in ESCAPE.finditer(text):
        units.append(text[position : match.start()].encode("utf-16-le"))
        units.append(int(match.group(1), 16).to_bytes(2, "little"))
        position = match.end()
    units.append(text[position:].encode("utf-16-le"))
    return b"".join(units).decode("utf-16-le", errors="surrogatepass")


def test_the_corpus_is_there(corpus):
    assert len(FILES) >= 400


@pytest.mark.parametrize("path", FILES, ids=[path.name for path in FILES])
def test_peer_workbook_reads_as_openpyxl_reads_it(path):
    options = build_import_options(header_mode="absent")
    ours = _trimmed(XlsxExtractor(str(path), options=options)._rows())
    units = list(XlsxExtractor(str(path)).extract())
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # openpyxl warns of styles and extensions it skips
        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        try:
            theirs = _trimmed(book.worksheets[0].iter_rows(values_only=True))
        finally:
            book.close()
    # The default import makes at most a unit a row, its source one of the sheet's texts.
    texts = {cell for row in theirs for cell in row} | {_decoded(c) for r in theirs for c in r}
    assert len(units) <= len(theirs)
    assert all(unit.source in texts for _, unit in units if unit.source)
    if ours != theirs:
        assert [[_decoded(cell) for cell in row] for row in theirs] == ours
