"""What the CSV and XLSX readers share: the reading of one sheet through the tabular rules.

A reader opens its row source at the first advance of its iterator, resolves the layout from
the first row, records the resolved locales on itself and hands the rows to the native unit
stream, which builds the units in batches; ``materialize`` hands them to the native import,
which reads, projects and builds the whole sheet's unit map. Only the row source differs
between the formats.
"""

from __future__ import annotations

from collections.abc import Callable, Iterator

from pavix._formats._shared.tabular import (
    _TARGET_PREFIX,
    ResolvedTabularLayout,
    TabularImportOptions,
    ensure_single_target,
    inferred_locales,
    normalize_language_header,
    parse_base_lang,
    resolved_layout,
)
from pavix._reading.extractor import ExtractItem, ProjectingExtractor
from pavix._reporting.table import ErrorCode, error_text
from pavix._types.content import TagSyntax
from pavix.data.structure import Data
from pavix.pavixcore import records as _records
from pavix.pavixcore import tabular_rows as _rows

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.projection import ProjectionOptions

TargetExtractRow = dict[str, ExtractItem]


def _report_unread_formulas(reader: Any) -> None:
    """A formula cell whose result the workbook does not hold is read as empty: a reviewer's
    formula is not lost without a word. Asked once the sheet has been read to its end."""
    unread = reader.unread_formulas
    if unread is not None:
        sheet, count, cells = unread
        listed = ", ".join(cells) + (", ..." if count > len(cells) else "")
        # The package logger (and the logging module) load with the first warning.
        from pavix._reporting.logger import logger

        logger.warning(error_text(ErrorCode.xlsx_formula_cells_unread, sheet, count, listed))


def _locale_of_header(header: str) -> str:
    """The locale a header names as a language tag, or as the review layout's "target_" and a
    locale; empty for any other header."""
    tag = normalize_language_header(header)
    if not tag and header[: len(_TARGET_PREFIX)].lower() == _TARGET_PREFIX:
        tag = normalize_language_header(header[len(_TARGET_PREFIX) :])
    return tag


def _report_locale_extensions(kept: list[tuple[str, str]], named: Callable[[], str]) -> None:
    """A column named by a locale that the layout keeps as an extension, not as that locale's
    translations, is said at WARNING: a reviewer's column is not taken for applied. The sheet
    is named (``named()``) only then: the reader is asked nothing more on a sheet without
    such a column."""
    if not kept:
        return
    where = named()
    # The package logger (and the logging module) load with the first warning.
    from pavix._reporting.logger import logger

    for header, locale in kept:
        logger.warning(
            error_text(ErrorCode.sheet_locale_column_kept, where, header, locale, header)
        )


class SheetExtractor(ProjectingExtractor):
    """Base of ``CsvExtractor`` and ``XlsxExtractor``; a subclass names its format label and
    opens its row source."""

    native_syntax = TagSyntax.HTML
    format_label = ""

    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        options: TabularImportOptions | None = None,
    ) -> None:
        _records.expect(filepath, str, "str")
        _records.expect(source_locale, str, "str")
        _records.expect(target_locale, (str, type(None)), "str or None")
        _records.expect(options, (TabularImportOptions, type(None)), "TabularImportOptions or None")
        self._settle(filepath, source_locale, target_locale, options)

    @classmethod
    def _checked_by_caller(
        cls,
        filepath: str,
        source_locale: str,
        target_locale: str | None,
        options: TabularImportOptions,
    ) -> SheetExtractor:
        """The reader of a read whose public function has checked the path, the locales and
        the choices the options were made of."""
        reader = cls.__new__(cls)
        reader._settle(filepath, source_locale, target_locale, options)
        return reader

    def _settle(
        self,
        filepath: str,
        source_locale: str,
        target_locale: str | None,
        options: TabularImportOptions | None,
    ) -> None:
        self.filepath = filepath
        self.options = options if options is not None else TabularImportOptions()
        self._requested_target_locale = target_locale
        if not source_locale:
            source_locale, inferred_target = inferred_locales(filepath)
            if not target_locale:
                target_locale = inferred_target
        self.source_locale = source_locale
        self.target_locale = target_locale
        self.source_language = parse_base_lang(source_locale) if source_locale else None
        self.target_language = parse_base_lang(target_locale) if target_locale else None
        self.target_locales: tuple[str, ...] = ()
        self.target_languages: tuple[str, ...] = ()
        self.export_origin = ""
        self.export_timestamp = ""
        self.extensions = {"input_format": self.format_label}
        self.layout: ResolvedTabularLayout | None = None
        # The extensions of the sheet's columns named by a locale: (header, locale).
        self._locale_extensions: list[tuple[str, str]] = []

    def _row_reader(self):
        raise NotImplementedError

    def _raw_items(self) -> Iterator[ExtractItem]:
        return self._extract()

    def _extract(self) -> Iterator[ExtractItem]:
        """The unprojected pairs, one per data row; nothing is read before the first."""
        return self._read(per_locale=False)

    def extract_target_rows(self) -> Iterator[TargetExtractRow]:
        """Per data row, one pair per target column locale, each with that locale's cell."""
        return self._read(per_locale=True)

    def extract_targets(self) -> dict[str, dict[str, Data]]:
        """Every unit of the sheet per target locale, in row order."""
        result: dict[str, dict[str, Data]] = {}
        for row in self.extract_target_rows():
            for locale, (unit_id, unit) in row.items():
                result.setdefault(locale, {})[unit_id] = unit
        if self.layout is not None:
            for locale in self.layout.target_columns:
                result.setdefault(locale, {})
        return result

    def _read(self, *, per_locale: bool):
        reader = self._row_reader()
        try:
            start = self._start(reader.next_row(), per_locale=per_locale)
            if start is None:
                return
            _report_locale_extensions(self._locale_extensions, lambda: self._sheet_named(reader))
            units = _rows.UnitStream(reader, *start, per_locale)
            try:
                yield from units
            finally:
                units.close()
            _report_unread_formulas(reader)
        finally:
            reader.close()

    def materialize(self, projection: ProjectionOptions, bar: Any = None) -> dict[str, Data]:
        """The whole sheet's unit map, read, projected and built natively in batches, as
        collecting ``extract`` with ``projection`` gives it; ``bar`` is advanced by each."""
        reader = self._row_reader()
        # The native import holds the reader from its first row on and hands that row to
        # ``_start``: nobody reads or closes it between the header and the data. It closes
        # the reader before letting go of it, however it ends.
        data = _rows.materialize_units(
            reader,
            lambda first: self._start(first, per_locale=False),
            projection,
            self.native_syntax,
            bar,
        )
        _report_locale_extensions(self._locale_extensions, lambda: self._sheet_named(reader))
        _report_unread_formulas(reader)
        return data

    def _sheet_named(self, reader: Any) -> str:
        """The sheet read, as a warning names it."""
        return repr(self.filepath)

    def _start(self, first: list[str] | None, *, per_locale: bool):
        """Settles the layout by the sheet's first row: (layout, format label, target
        locale, first row unless it is a header); None for a sheet without rows."""
        if first is None:
            return None
        # The options and locales were checked when the reader was made.
        layout = resolved_layout(
            first,
            len(first),
            self.options,
            self.source_locale,
            self.target_locale,
            self.format_label,
        )
        self._locale_extensions = [
            (header, locale)
            for header in layout.extra_columns
            if (locale := _locale_of_header(header))
        ]
        if per_locale:
            target = layout.target_locale
        else:
            target = ensure_single_target(layout, self._requested_target_locale)
        self._update_layout(layout, target)
        header_only = layout.has_header and not layout.include_header_as_data
        return (
            layout,
            self.format_label,
            None if per_locale else target,
            None if header_only else first,
        )

    def _update_layout(self, layout: ResolvedTabularLayout, target_locale: str | None) -> None:
        self.layout = layout
        self.source_locale = layout.source_locale
        self.target_locale = target_locale
        self.target_locales = (target_locale,) if target_locale else layout.target_locales
        self.source_language = layout.source_language
        self.target_language = parse_base_lang(target_locale) if target_locale else None
        self.target_languages = (
            (parse_base_lang(target_locale),) if target_locale else layout.target_languages
        )
