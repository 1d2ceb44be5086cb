# Written from pavix/data/_doors.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from types import ModuleType

TYPE_CHECKING: bool

def fill(*, writing: Callable[[], ModuleType], file_rows: Callable[[], ModuleType]) -> None: ...
def writing() -> ModuleType: ...
def file_rows() -> ModuleType: ...
