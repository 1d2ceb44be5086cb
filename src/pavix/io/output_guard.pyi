# Written from pavix/io/output_guard.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["refuse_output_over_original", "refuse_output_over_source"]

def refuse_output_over_original(
    entry: str, *, original_filepath: Any, output_path: Any
) -> None: ...
def refuse_output_over_source(
    call: str, output: Any, output_name: str, source: Any, source_name: str
) -> None: ...
