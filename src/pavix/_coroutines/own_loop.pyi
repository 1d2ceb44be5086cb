# Written from pavix/_coroutines/own_loop.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Coroutine
from typing import Any

def run_on_own_loop(operation: Coroutine[Any, Any, Any]) -> Any: ...
