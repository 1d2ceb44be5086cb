"""CSV regeneration: the original sheet read row by row with the CSV import's own splitter
and layout rules, each data row written back with the translations in its target columns.

Rows are matched to units by the id the import gives them (the id cell, or csv:<row>), so a
regenerated file reads back under the same ids. Cells that get no translation keep their
text; only their quoting is redone (minimal quoting, CR LF line ends). This module resolves
the layout from the first row; the rows are read, keyed, filled and written natively, which
asks the run's unit replacements for the texts of a batch of rows at a time.
"""

import os
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.regeneration import (
    _Regeneration,
)
from pavix._formats._shared.sheet_regen import (
    sheet_plan,
)
from pavix._formats._shared.tabular import HeaderMode, TabularImportOptions
from pavix._operation_records import writing_checkers
from pavix._output.atomic import raise_if_cancelled
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import csv_regen as _native

__all__ = ["regen_csv", "regen_csv_async"]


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
                    plan.status_column,
                    cancellation,
                )
        finally:
            # The original stays open while the object lives: a traceback that keeps this frame
            # (a failed or cancelled run) must not keep it open.
            del regeneration


_checks = writing_checkers(__name__)


# regen_csv and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("csv")
def regen_csv(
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
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> None:
    _checks.regen_csv(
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
        "regen_csv", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _regen_csv(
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
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_csv_async(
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
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_csv_async(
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
        "regen_csv", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return regenerate_on_worker(
        _regen_csv,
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
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_csv, regen_csv_async)
