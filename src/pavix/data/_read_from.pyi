# Written from pavix/data/_read_from.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from typing import Any

__all__ = ["note_read_from"]

def note_read_from(document: Any, paths: Iterable[Any]) -> None: ...
