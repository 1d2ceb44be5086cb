# Written from pavix/_formats/_shared/locale_outputs.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Iterator
from pathlib import Path
from typing import Any

__all__ = [
    "check_safe_locales",
    "single_path_refusal",
    "staged_locale_outputs",
    "with_unit_locales",
]

def check_safe_locales(locales: Iterable[str], message: str) -> None: ...
def single_path_refusal(
    needs: str, locales: Iterable[str], *, argument: str | None = None, path: Any = None
) -> BaseException: ...
def staged_locale_outputs(directory: Path) -> Iterator[Path]: ...
def with_unit_locales(document: Any, message: str, cancellation: Any = None) -> Iterator[Any]: ...
