"""``XlsxExtractor``: one worksheet of an XLSX workbook read into translation units.

Before anything is decompressed the package is checked on its ZIP directory against fixed
limits (entries, names, sizes, ratios); the worksheet is then streamed row by row. The
limits are mirrored here from the native reader.
"""

from __future__ import annotations

from os import PathLike

from pavix._formats._shared.sheet import SheetExtractor, TargetExtractRow
from pavix._public_home import public_home
from pavix._reading.projection import ExtractItem
from pavix.pavixcore import tabular_rows as _rows

__all__ = ["ExtractItem", "TargetExtractRow", "XlsxExtractor"]


CellValue = str | int | float | bool | None


def _validate_member_name(name: str) -> None:
    """Refuses an entry name that could reach outside the package or is malformed."""
    _rows.validate_member_name(name)


def _preflight_workbook(path: PathLike[str] | str) -> None:
    """Refuses a package whose ZIP directory breaks a limit; decompresses nothing."""
    _rows.preflight_workbook(str(path))


def _cell_str(value: CellValue) -> str:
    return "" if value is None else str(value)


class XlsxExtractor(SheetExtractor):
    """Reads the worksheet the options choose into (unit id, ``Data``) pairs; ids default
    to xlsx:<row index>."""

    format_label = "xlsx"

    def _row_reader(self):
        return _rows.xlsx_rows(self.filepath, self.options.sheet_name, self.options.sheet_index)

    def _sheet_named(self, reader) -> str:
        return f"{self.filepath!r}, sheet {reader.sheet_name!r}"

    def _rows(self):
        """The worksheet's rows as lists of cell texts, read lazily."""
        reader = self._row_reader()
        try:
            while (row := reader.next_row()) is not None:
                yield row
        finally:
            reader.close()


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.xlsx.extraction", XlsxExtractor)
