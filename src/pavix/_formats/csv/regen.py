"""CSV regeneration: the original sheet read row by row with the CSV import's own splitter
and layout rules, each data row written back with the translations in its target columns.

Rows are matched to units by the id the import gives them (the id cell, or csv:<row>), so a
regenerated file reads back under the same ids. Cells that get no translation keep their
text; only their quoting is redone (minimal quoting, CR LF line ends). This module resolves
the layout from the first row; the rows are read, keyed, filled and written natively, which
asks the run's unit replacements for the texts of a batch of rows at a time.
"""

from __future__ import annotations

import os
from typing import Any

from pavix._formats._shared.regeneration import (
    _refuse_unplaced,
    _SourceWatch,
    _Tally,
    _UnitProvider,
)
from pavix._formats._shared.sheet_regen import refuse_unplaced_translations, sheet_layout
from pavix._formats._shared.tabular import TabularImportOptions
from pavix.io._output_failures import names_output
from pavix.io.atomic import atomic_output_path, raise_if_cancelled
from pavix.pavixcore import csv_regen as _native

__all__: list[str] = []

_FORMAT = "csv"


@names_output("output_path")
def _regen_csv(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    source_locale: str,
    options: TabularImportOptions,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    """The sheet's layout is read with the import ``options`` (header and columns)."""
    original = os.fspath(original_filepath)
    watch = _SourceWatch(original, "CSV")
    staging = atomic_output_path(output_path, "wb", cancellation=cancellation)
    with (
        watch,
        staging as output,
        _UnitProvider(document, resolve_placeholders=resolve_placeholders) as provider,
    ):
        regeneration = _native.CsvRegeneration(original)
        try:
            raise_if_cancelled(cancellation)
            first = regeneration.first_row()
            if first is None:
                # An empty sheet has no place for any translation of the run's locale.
                provider.watch_placement((target_locale or document.target_locale or None,))
                _refuse_unplaced(provider, original, "CSV")
                watch.check()
                return
            layout, columns = sheet_layout(
                first, options, document, source_locale, target_locale, _FORMAT
            )
            refuse_unplaced_translations(
                provider, columns, target_locale or document.target_locale, original, "CSV"
            )
            locales = tuple(
                locale if locale else document.target_locale for locale, _column in columns
            )
            output.flush()
            provider.watch_placement(locales)
            regeneration.write_units(
                staging.writer_target(),
                layout.has_header and not layout.include_header_as_data,
                layout.id_column,
                [column for _locale, column in columns],
                provider,
                locales,
                cancellation,
            )
            _refuse_unplaced(provider, original, "CSV")
            watch.check()
            tally = _Tally("CSV")
            tally.take(provider)
            tally.log(original)
        finally:
            # The original stays open while the object lives: a traceback that keeps this frame
            # (a failed or cancelled run) must not keep it open.
            del regeneration
