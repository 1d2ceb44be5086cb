# Written from pavix/_formats/_shared/office/runtime.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.office.models import OfficeRuntimeInfo
from pavix.office.runtime import executable_path as executable_path
from pavix.office.runtime import load_runtime_info as load_runtime_info
from pavix.office.runtime import validate_executable_digest as validate_executable_digest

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
