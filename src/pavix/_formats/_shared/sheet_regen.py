"""What CSV and XLSX regeneration share: the plan of a run over the original sheet, resolved
once from its first row with the import's own layout rules (the target columns the run
writes into and the locale of each), and the refusal of a run that has no column for a
translation the document holds."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Any

from pavix._formats._shared.tabular import (
    ResolvedTabularLayout,
    normalize_language_header,
    resolved_layout,
)
from pavix._reporting.table import ErrorCode, make_error

__all__ = ["SheetPlan", "refuse_unplaced_translations", "sheet_plan", "target_columns_for_layout"]


@dataclass(frozen=True)
class SheetPlan:
    """What the native row walk of a sheet regeneration is handed: whether the first row is
    written back as it stands (a header that is no data), the column of the unit ids, the
    target columns with the locale each is filled for, and the status column (-1: none),
    whose cell a row taking an unfinished translation gets in the form that reads back as
    not done."""

    skip_header: bool
    id_column: int
    columns: tuple[int, ...]
    locales: tuple[str | None, ...] = ()
    status_column: int = -1


def _base_language(locale: str) -> str:
    return locale.replace("_", "-").split("-", 1)[0].lower()


def _find_target_column(layout: ResolvedTabularLayout, locale: str, key: str | None = None) -> int:
    """The column of ``locale``, whose canonical tag is ``key`` when the caller has it."""
    if key is None:
        key = normalize_language_header(locale) or locale
    columns = layout.target_columns
    if key in columns:
        return columns[key]
    base = _base_language(key)
    found = [column for name, column in columns.items() if name and _base_language(name) == base]
    if len(found) == 1:
        return found[0]
    return columns.get("", -1)


def sheet_plan(
    first: Any,
    run: Any,
    options: Any,
    source_locale: str,
    target_locale: str | None,
    file_format: str,
) -> SheetPlan | None:
    """The plan of the run ``run`` (a ``_Regeneration``) over a sheet whose first row is
    ``first``, laid out with the import ``options`` as the import lays it out; None for a
    sheet without rows. The run's locales default to the document's (its arguments were
    checked at its call). A sheet with rows but no target column fails the run when the
    document holds a translation for it; the run's units are told the locales it fills."""
    document, units = run.document, run.units
    locale = target_locale or document.target_locale
    if first is None:
        # An empty sheet has no place for any translation of the run's locale.
        units.watch_placement((locale or None,))
        return None
    layout = resolved_layout(
        first,
        len(first),
        options,
        source_locale or document.source_locale,
        locale,
        file_format,
    )
    looked_up = target_locale if target_locale is not None else document.target_locale
    # The layout has read the run's locale already: its tag is the one to look up.
    key = layout.target_locale if looked_up is not None and looked_up == locale else None
    columns = _target_columns(document, layout, target_locale, key)
    refuse_unplaced_translations(units, columns, locale, run.original, run.label)
    locales = tuple(column_locale or document.target_locale for column_locale, _ in columns)
    units.watch_placement(locales)
    return SheetPlan(
        layout.has_header and not layout.include_header_as_data,
        layout.id_column,
        tuple(column for _locale, column in columns),
        locales,
        layout.status_column,
    )


def target_columns_for_layout(
    document: Any, layout: ResolvedTabularLayout, requested_locale: str | None
) -> tuple[tuple[str | None, int], ...]:
    """The (locale, column) pairs a run asked for ``requested_locale`` writes into."""
    return _target_columns(document, layout, requested_locale, None)


def _target_columns(
    document: Any, layout: ResolvedTabularLayout, requested_locale: str | None, key: str | None
) -> tuple[tuple[str | None, int], ...]:
    if requested_locale is not None:
        column = _find_target_column(layout, requested_locale, key)
        return ((requested_locale, column),) if column >= 0 else ()
    if document.target_locale is not None:
        column = _find_target_column(layout, document.target_locale, key)
        if column >= 0:
            return ((document.target_locale, column),)
    return tuple((name or None, column) for name, column in layout.target_columns.items())


def refuse_unplaced_translations(
    provider: Any, columns: tuple, locale: str | None, original: str, label: str
) -> None:
    """A sheet with rows but no target column for the run has nowhere to put a translation:
    when the document holds one, the run fails before anything is written, naming the file and
    the first such unit, instead of copying the sheet unchanged and reporting success. (A
    sheet without rows has no unit to lose and is copied.)"""
    if columns:
        return
    unit_id = provider.first_translated(locale)
    if unit_id is None:
        return
    if locale:
        raise make_error(ErrorCode.sheet_without_locale_column, label, original, locale, unit_id)
    raise make_error(ErrorCode.sheet_without_target_column, label, original, unit_id)
