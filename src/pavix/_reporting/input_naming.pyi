# Written from pavix/_reporting/input_naming.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from typing import Any

__all__ = ["name_input_failure"]

def name_input_failure(error: BaseException, paths: Iterable[Any]) -> None: ...
