"""What CSV and XLSX regeneration share: the layout of the original sheet read from its
first row with the import's own rules, the target columns a run writes into, and the
refusal of a run that has no column for a translation the document holds."""

from __future__ import annotations

from typing import Any

from pavix._formats._shared.tabular import (
    ResolvedTabularLayout,
    normalize_language_header,
    resolved_layout,
)
from pavix._reporting.table import ErrorCode, make_error

__all__ = ["refuse_unplaced_translations", "sheet_layout", "target_columns_for_layout"]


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


def sheet_layout(
    first: Any,
    options: Any,
    document: Any,
    source_locale: str | None,
    target_locale: str | None,
    file_format: str,
) -> tuple[ResolvedTabularLayout, tuple[tuple[str | None, int], ...]]:
    """The layout of a sheet whose first row is ``first`` and the target columns the run
    writes into; the run's locales default to the document's (the run's arguments were
    checked at its call)."""
    layout = resolved_layout(
        first,
        len(first),
        options,
        source_locale if source_locale else document.source_locale,
        target_locale if target_locale else document.target_locale,
        file_format,
    )
    return layout, target_columns_for_layout(document, layout, target_locale)


def target_columns_for_layout(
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
