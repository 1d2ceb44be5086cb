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

from pavix._formats._shared.regeneration import _Regeneration
from pavix._formats._shared.sheet_regen import sheet_plan
from pavix._formats._shared.tabular import TabularImportOptions
from pavix.io.atomic import raise_if_cancelled
from pavix.pavixcore import csv_regen as _native

__all__: list[str] = []

_FORMAT = "csv"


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
    with _Regeneration(
        document,
        original,
        output_path,
        "CSV",
        resolve_placeholders=resolve_placeholders,
        cancellation=cancellation,
    ) as run:
        regeneration = _native.CsvRegeneration(original)
        try:
            raise_if_cancelled(cancellation)
            plan = sheet_plan(
                regeneration.first_row(), run, options, source_locale, target_locale, _FORMAT
            )
            if plan is not None:
                regeneration.write_units(
                    run.writer_target(),
                    plan.skip_header,
                    plan.id_column,
                    plan.columns,
                    run.units,
                    plan.locales,
                    cancellation,
                )
        finally:
            # The original stays open while the object lives: a traceback that keeps this frame
            # (a failed or cancelled run) must not keep it open.
            del regeneration
