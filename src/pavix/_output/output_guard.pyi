# Written from pavix/_output/output_guard.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = [
    "refuse_export_over_read_file",
    "refuse_output_over_original",
    "refuse_output_over_read_file",
    "refuse_output_over_source",
    "refuse_regeneration_over_read_file",
    "refuse_suffix_output_over_read_file",
]

def refuse_export_over_read_file(
    document: Any, filepath: Any, source_name: str, source: Any, *, office: bool = False
) -> None: ...
def refuse_output_over_original(
    entry: str, *, original_filepath: Any, output_path: Any
) -> None: ...
def refuse_output_over_read_file(
    document: Any,
    parameters: tuple[str, ...],
    *,
    output: tuple[str, Any],
    original: tuple[str, Any],
) -> None: ...
def refuse_output_over_source(
    call: str, output: Any, output_name: str, source: Any, source_name: str
) -> None: ...
def refuse_regeneration_over_read_file(
    document: Any, original_filepath: Any, output_path: Any
) -> None: ...
def refuse_suffix_output_over_read_file(
    document: Any, filepath: Any, extension: str, source: Any
) -> None: ...
