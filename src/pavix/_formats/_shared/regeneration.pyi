# Written from pavix/_formats/_shared/regeneration.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import Any, Protocol

class TextWriter(Protocol):
    def write(self, text: str, /) -> Any: ...

def log_tally(label: str, original: Any, applied: int, missed: int) -> None: ...
def refuse_output_over_original(
    entry: str, *, original_filepath: Any, output_path: Any
) -> None: ...
async def regenerate_on_worker(body: Callable[..., None], **arguments: Any) -> None: ...
