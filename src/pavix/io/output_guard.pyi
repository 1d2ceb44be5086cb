# Written from pavix/io/output_guard.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["refuse_output_over_source"]

def refuse_output_over_source(
    call: str, output: Any, output_name: str, source: Any, source_name: str
) -> None: ...
