# Written from pavix/_output/output_failures.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable, Iterator
from typing import Any, NoReturn, TypeVar

__all__ = [
    "RefusedUnitError",
    "UnplacedTranslationError",
    "failures_naming",
    "names_output",
    "naming_output",
    "raise_naming",
    "refusal_naming",
]

_Body = TypeVar("_Body")

class RefusedUnitError(ValueError):
    pass

class UnplacedTranslationError(RefusedUnitError):
    pass

def failures_naming(path: Any) -> Iterator[None]: ...
def names_output(parameter: str) -> Callable[[_Body], _Body]: ...
def naming_output(error: BaseException, path: Any) -> BaseException: ...
def raise_naming(error: OSError, path: Any) -> NoReturn: ...
def refusal_naming(code: Any, output: Any, refusal: ValueError) -> BaseException: ...
