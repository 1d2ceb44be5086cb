# Written from pavix/_accelerators.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import TypeAlias

StatusClassifier: TypeAlias = Callable[[str], int]

classify_status: StatusClassifier

def numba_enabled() -> bool: ...

STATUS_CODE: StatusClassifier
