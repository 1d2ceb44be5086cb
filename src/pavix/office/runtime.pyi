# Written from pavix/office/runtime.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.runtime import PROTOCOL_MAJOR as PROTOCOL_MAJOR
from pavix._formats._shared.office.runtime import PROTOCOL_MINOR as PROTOCOL_MINOR
from pavix._formats._shared.office.runtime import PYTHON_FALLBACK_RUNTIME as PYTHON_FALLBACK_RUNTIME
from pavix._formats._shared.office.runtime import executable_path as executable_path
from pavix._formats._shared.office.runtime import load_runtime_info as load_runtime_info
from pavix._formats._shared.office.runtime import (
    validate_executable_digest as validate_executable_digest,
)

__all__ = [
    "PROTOCOL_MAJOR",
    "PROTOCOL_MINOR",
    "PYTHON_FALLBACK_RUNTIME",
    "executable_path",
    "load_runtime_info",
    "validate_executable_digest",
]
