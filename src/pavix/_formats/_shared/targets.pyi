# Written from pavix/_formats/_shared/targets.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from typing import Any

from pavix.data.structure import BaseStructure, Data, TargetData

__all__ = [
    "_build_csv_structure_for_target",
    "_build_xlsx_structure_for_target",
    "_collect_target_rows",
    "target_unit_as_target",
]

def _build_csv_structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure: ...
def _build_xlsx_structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure: ...
def _collect_target_rows(
    rows: Iterable[dict[str, tuple[str, Data]]], desc: str, progress: bool
) -> dict[str, dict[str, Data]]: ...
def target_unit_as_target(unit: Data) -> TargetData: ...
