# Written from pavix/_formats/_shared/sheet_export.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from typing import Any, TypeAlias

from pavix._formats._shared.tabular import TabularExportOptions
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["sheet_layout", "unit_locales"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def sheet_layout(
    document: Structure, options: TabularExportOptions
) -> tuple[list[str], list[tuple[str, str]], Iterator[Any]]: ...
def unit_locales(document: Structure, shown: str, cancellation: Any) -> Iterator[Structure]: ...
