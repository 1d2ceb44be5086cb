# Written from pavix/_formats/_shared/outputs.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from pathlib import Path
from typing import Any

TYPE_CHECKING: bool

def bound_to(
    function: Callable, document: Any, *, native_first: bool = False, called_as: str = ""
) -> Any: ...
def export_function(name: str, awaitable: bool = False) -> Any: ...
def regen_function(name: str) -> Any: ...
def write_by_suffix(
    document: Any,
    path: Path,
    suffix: str,
    resolve_placeholders: bool,
    source_of: Callable[[str, bool], Any],
) -> None: ...
