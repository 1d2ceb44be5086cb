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
    _expect_document,
    _refuse_unplaced,
    _SourceWatch,
    _Tally,
    _UnitProvider,
)
from pavix.io.atomic import atomic_output_path, raise_if_cancelled
from pavix.pavixcore import csv_regen as _native
from pavix.tabular import (
    ResolvedTabularLayout,
    TabularImportOptions,
    normalize_language_header,
    resolve_tabular_layout,
)

__all__: list[str] = []

_FORMAT = "csv"

# ---------------------------------------------------------------------------------------
# Target columns (shared with the worksheet rewrite)


def _base_language(locale: str) -> str:
    return locale.replace("_", "-").split("-", 1)[0].lower()


def _find_target_column(layout: ResolvedTabularLayout, locale: str) -> int:
    key = normalize_language_header(locale) or locale
    columns = layout.target_columns
    if key in columns:
        return columns[key]
    base = _base_language(key)
    found = [column for name, column in columns.items() if name and _base_language(name) == base]
    if len(found) == 1:
        return found[0]
    return columns.get("", -1)


def _sheet_layout(
    first: Any,
    options: Any,
    document: Any,
    source_locale: str | None,
    target_locale: str | None,
    file_format: str,
) -> tuple[ResolvedTabularLayout, tuple[tuple[str | None, int], ...]]:
    """The layout of a sheet whose first row is ``first`` and the target columns the run
    writes into; the run's locales default to the document's."""
    layout = resolve_tabular_layout(
        first,
        len(first),
        options,
        source_locale if source_locale else document.source_locale,
        target_locale if target_locale else document.target_locale,
        file_format,
    )
    return layout, _target_columns_for_layout(document, layout, target_locale)


def _target_columns_for_layout(
    document: Any, layout: ResolvedTabularLayout, requested_locale: str | None
) -> tuple[tuple[str | None, int], ...]:
    if requested_locale is not None:
        column = _find_target_column(layout, requested_locale)
        return ((requested_locale, column),) if column >= 0 else ()
    if document.target_locale is not None:
        column = _find_target_column(layout, document.target_locale)
        if column >= 0:
            return ((document.target_locale, column),)
    return tuple((key or None, column) for key, column in layout.target_columns.items())


def _refuse_unplaced_translations(
    provider: Any, columns: tuple, locale: str | None, original: str, label: str
) -> None:
    """A sheet with rows but no target column for the run has nowhere to put a translation:
    when the document holds one, the run fails before anything is written, naming the file and
    the first such unit, instead of copying the sheet unchanged and reporting success. (A
    sheet without rows has no unit to lose and is copied.)"""
    if columns:
        return
    unit_id = provider.first_translated(locale)
    if unit_id is not None:
        raise ValueError(
            f"{label} regeneration of {original!r}: the sheet has no target column"
            f"{f' for {locale!r}' if locale else ''}, so the translation of unit"
            f" {unit_id!r} cannot be placed"
        )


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
    _expect_document(document)
    original = os.fspath(original_filepath)
    watch = _SourceWatch(original, "CSV")
    with (
        watch,
        atomic_output_path(output_path, "wb", cancellation=cancellation) as output,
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
            layout, columns = _sheet_layout(
                first, options, document, source_locale, target_locale, _FORMAT
            )
            _refuse_unplaced_translations(
                provider, columns, target_locale or document.target_locale, original, "CSV"
            )
            locales = tuple(
                locale if locale else document.target_locale for locale, _column in columns
            )
            output.flush()
            provider.watch_placement(locales)
            regeneration.write_units(
                output.fileno(),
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
            tally.log()
        finally:
            # The original stays open while the object lives: a traceback that keeps this frame
            # (a failed or cancelled run) must not keep it open.
            del regeneration
