# Written from pavix/exporters/json_i18n_regen.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats.json_i18n.regen import Structure

__all__ = ["regenerate_json_i18n", "regenerate_json_i18n_async"]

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
