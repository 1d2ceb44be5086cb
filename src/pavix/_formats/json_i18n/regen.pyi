# Written from pavix/_formats/json_i18n/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regenerate_json_i18n", "regenerate_json_i18n_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def regenerate_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None: ...
async def regenerate_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None: ...
def regen_json_i18n(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_json_i18n_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> Any: ...
