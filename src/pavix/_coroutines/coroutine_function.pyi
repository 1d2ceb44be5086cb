# Written from pavix/_coroutines/coroutine_function.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

def coroutine_function(function: Any) -> Any: ...
