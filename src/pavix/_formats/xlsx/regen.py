"""XLSX regeneration: one worksheet of the original workbook rewritten with the translations
in its target cells, every other member of the package copied as it is.

The package is vetted on its central directory before anything is read, the worksheet is
resolved from the workbook and its relationships, and the sheet layout is taken from the
first row exactly as the XLSX import takes it, so a regenerated workbook reads back under the
same unit ids. The members, rows and cells are handled natively; this module resolves the
layout and hands the run's unit replacements to the rewrite, which asks them for the texts of
the target columns row by row without leaving native code. A target cell that
holds a formula keeps it and is reported in a warning instead of being overwritten.
"""

from __future__ import annotations

import warnings
from typing import Any

from pavix._formats._shared.regeneration import _Regeneration
from pavix._formats._shared.sheet_regen import SheetPlan, sheet_plan
from pavix._formats._shared.tabular import TabularImportOptions
from pavix.pavixcore import xlsx_regen as _native

__all__: list[str] = []

_FORMAT = "xlsx"
# The row plan the rewrite reads (its skip_header, id_column and columns).
_RowPlan = SheetPlan


def _validate_xlsx_member_name(name: str) -> None:
    _native.validate_member_name(name)


def _regen_xlsx(
    document: Any,
    original_filepath: str,
    output_path: Any,
    *,
    target_locale: str | None,
    source_locale: str,
    options: TabularImportOptions,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    """The worksheet and its layout are chosen with the import ``options``; the original is
    the text of its path."""
    with _Regeneration(
        document,
        original_filepath,
        output_path,
        "XLSX",
        resolve_placeholders=resolve_placeholders,
        cancellation=cancellation,
        seekable=True,
    ) as run:
        package = _native.XlsxRegeneration(
            original_filepath, options.sheet_name, options.sheet_index, cancellation
        )
        try:
            plan = sheet_plan(
                package.first_row(), run, options, source_locale, target_locale, _FORMAT
            )
            formula_cells = package.write_units(
                run.writer_target(), plan, run.units, () if plan is None else plan.locales
            )
        finally:
            package.close()
            del package
    for reference in formula_cells:
        warnings.warn(
            f"XLSX cell {reference} holds a formula; its translation was not written",
            stacklevel=3,
        )
