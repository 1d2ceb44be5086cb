# Written from pavix/db/_arguments.py by scripts/generate_stubs.py.
# Do not edit.

from types import SimpleNamespace
from typing import Any

__all__ = ["MAX_LABEL_BYTES", "MAX_LOCALE_BYTES", "memory_checkers", "warn_without_source_locale"]

MAX_LABEL_BYTES: int

MAX_LOCALE_BYTES: int

def memory_checkers(rows: Any) -> SimpleNamespace: ...
def warn_without_source_locale(call: str) -> None: ...
