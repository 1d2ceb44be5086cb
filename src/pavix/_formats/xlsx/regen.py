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

import os
import warnings
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.regeneration import (
    _Regeneration,
)
from pavix._formats._shared.sheet_regen import (
    SheetPlan,
    sheet_plan,
)
from pavix._formats._shared.tabular import HeaderMode, TabularImportOptions
from pavix._operation_records import writing_checkers
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import xlsx_regen as _native

__all__ = ["regen_xlsx", "regen_xlsx_async"]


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


_checks = writing_checkers(__name__)


# regen_xlsx and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("xlsx")
def regen_xlsx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> None:
    (
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    ) = _checks.regen_xlsx(
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.tabular import import_options
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_xlsx", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _regen_xlsx(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_xlsx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> Any:
    (
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    ) = _checks.regen_xlsx_async(
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import regenerate_on_worker
    from pavix._formats._shared.tabular import import_options
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_xlsx", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return regenerate_on_worker(
        _regen_xlsx,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_xlsx, regen_xlsx_async)
