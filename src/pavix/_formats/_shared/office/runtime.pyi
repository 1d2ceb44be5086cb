# Written from pavix/_formats/_shared/office/runtime.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from pathlib import Path

from pavix._formats._shared.office.models import OfficeRuntimeInfo

__all__ = [
    "PROTOCOL_MAJOR",
    "PROTOCOL_MINOR",
    "PYTHON_FALLBACK_RUNTIME",
    "executable_path",
    "load_runtime_info",
    "validate_executable_digest",
]

PROTOCOL_MAJOR: int

PROTOCOL_MINOR: int

PYTHON_FALLBACK_RUNTIME: OfficeRuntimeInfo

def executable_path() -> Path: ...
def load_runtime_info() -> OfficeRuntimeInfo: ...
def validate_executable_digest(path: PathLike | str, expected_sha256: str) -> None: ...
