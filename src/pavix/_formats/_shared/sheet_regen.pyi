# Written from pavix/_formats/_shared/sheet_regen.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix.tabular import ResolvedTabularLayout

__all__ = ["refuse_unplaced_translations", "sheet_layout", "target_columns_for_layout"]

def refuse_unplaced_translations(
    provider: Any, columns: tuple, locale: str | None, original: str, label: str
) -> None: ...
def sheet_layout(
    first: Any,
    options: Any,
    document: Any,
    source_locale: str | None,
    target_locale: str | None,
    file_format: str,
) -> tuple[ResolvedTabularLayout, tuple[tuple[str | None, int], ...]]: ...
def target_columns_for_layout(
    document: Any, layout: ResolvedTabularLayout, requested_locale: str | None
) -> tuple[tuple[str | None, int], ...]: ...
