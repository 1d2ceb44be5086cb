# Written from pavix/_formats/_shared/office/errors.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.office.errors import OfficeCancelledError as OfficeCancelledError
from pavix.office.errors import OfficeError as OfficeError
from pavix.office.errors import OfficePackageError as OfficePackageError
from pavix.office.errors import OfficeProtocolError as OfficeProtocolError
from pavix.office.errors import OfficeProtocolVersionError as OfficeProtocolVersionError
from pavix.office.errors import OfficeReinsertionError as OfficeReinsertionError
from pavix.office.errors import OfficeRuntimeUnavailable as OfficeRuntimeUnavailable
from pavix.office.errors import OfficeTimeoutError as OfficeTimeoutError
from pavix.office.errors import OfficeUnsupportedPackageError as OfficeUnsupportedPackageError
from pavix.office.errors import OfficeValidationError as OfficeValidationError
from pavix.office.errors import OfficeWorkerError as OfficeWorkerError

__all__ = [
    "OfficeCancelledError",
    "OfficeError",
    "OfficePackageError",
    "OfficeProtocolError",
    "OfficeProtocolVersionError",
    "OfficeReinsertionError",
    "OfficeRuntimeUnavailable",
    "OfficeTimeoutError",
    "OfficeUnsupportedPackageError",
    "OfficeValidationError",
    "OfficeWorkerError",
]
