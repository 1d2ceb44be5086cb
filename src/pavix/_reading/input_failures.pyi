# Written from pavix/_reading/input_failures.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import TypeVar

__all__ = ["names_input"]

_Body = TypeVar("_Body")

def names_input(*parameters: str) -> Callable[[_Body], _Body]: ...
