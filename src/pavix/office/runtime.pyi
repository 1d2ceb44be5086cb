# Written from pavix/office/runtime.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from pathlib import Path

from pavix._formats._shared.office.runtime import PROTOCOL_MAJOR as PROTOCOL_MAJOR
from pavix._formats._shared.office.runtime import PROTOCOL_MINOR as PROTOCOL_MINOR
from pavix._formats._shared.office.runtime import PYTHON_FALLBACK_RUNTIME as PYTHON_FALLBACK_RUNTIME
from pavix.office.models import OfficeRuntimeInfo

__all__ = [
    "PROTOCOL_MAJOR",
    "PROTOCOL_MINOR",
    "PYTHON_FALLBACK_RUNTIME",
    "executable_path",
    "load_runtime_info",
    "validate_executable_digest",
]

def executable_path() -> Path: ...
def load_runtime_info() -> OfficeRuntimeInfo: ...
def validate_executable_digest(path: PathLike | str, expected_sha256: str) -> None: ...
