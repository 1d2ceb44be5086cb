# Written from pavix/_formats/_shared/sheet_regen.py by scripts/generate_stubs.py.
# Do not edit.

from dataclasses import dataclass
from typing import Any

from pavix._formats._shared.tabular import ResolvedTabularLayout

__all__ = ["SheetPlan", "refuse_unplaced_translations", "sheet_plan", "target_columns_for_layout"]

@dataclass(frozen=True)
class SheetPlan:
    skip_header: bool
    id_column: int
    columns: tuple[int, ...]
    locales: tuple[str | None, ...] = ...
    status_column: int = ...

def refuse_unplaced_translations(
    provider: Any, columns: tuple, locale: str | None, original: str, label: str
) -> None: ...
def sheet_plan(
    first: Any,
    run: Any,
    options: Any,
    source_locale: str,
    target_locale: str | None,
    file_format: str,
) -> SheetPlan | None: ...
def target_columns_for_layout(
    document: Any, layout: ResolvedTabularLayout, requested_locale: str | None
) -> tuple[tuple[str | None, int], ...]: ...
