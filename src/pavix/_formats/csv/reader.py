"""``CsvExtractor``: a CSV sheet read into translation units by the tabular rules.

The file is UTF-8 (a leading byte-order mark dropped) and split natively: cells separated by
commas, quoted cells with doubled quotes and line breaks kept as stored, records ending at
CR, LF or CR LF; a cell longer than 131072 characters fails, naming its line.
"""

from __future__ import annotations

from pavix._formats._shared.sheet import SheetExtractor, TargetExtractRow
from pavix._public_home import public_home
from pavix._reading.projection import ExtractItem
from pavix.pavixcore import tabular_rows as _rows

__all__ = ["CsvExtractor", "ExtractItem", "TargetExtractRow"]


class CsvExtractor(SheetExtractor):
    """Reads a CSV sheet into (unit id, ``Data``) pairs; ids default to csv:<row index>."""

    format_label = "csv"

    def _row_reader(self):
        return _rows.csv_rows(self.filepath)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.csv.extraction", CsvExtractor)
