"""Re-exports ``pavix._formats._shared.office.errors`` under its public path."""

from pavix._formats._shared.office.errors import OfficeCancelledError as OfficeCancelledError
from pavix._formats._shared.office.errors import OfficeError as OfficeError
from pavix._formats._shared.office.errors import OfficePackageError as OfficePackageError
from pavix._formats._shared.office.errors import OfficeProtocolError as OfficeProtocolError
from pavix._formats._shared.office.errors import (
    OfficeProtocolVersionError as OfficeProtocolVersionError,
)
from pavix._formats._shared.office.errors import OfficeRefusedUnitError as OfficeRefusedUnitError
from pavix._formats._shared.office.errors import OfficeReinsertionError as OfficeReinsertionError
from pavix._formats._shared.office.errors import (
    OfficeRuntimeUnavailable as OfficeRuntimeUnavailable,
)
from pavix._formats._shared.office.errors import OfficeTimeoutError as OfficeTimeoutError
from pavix._formats._shared.office.errors import (
    OfficeUnsupportedPackageError as OfficeUnsupportedPackageError,
)
from pavix._formats._shared.office.errors import OfficeValidationError as OfficeValidationError
from pavix._formats._shared.office.errors import OfficeWorkerError as OfficeWorkerError

__all__ = [
    "OfficeCancelledError",
    "OfficeError",
    "OfficePackageError",
    "OfficeProtocolError",
    "OfficeProtocolVersionError",
    "OfficeRefusedUnitError",
    "OfficeReinsertionError",
    "OfficeRuntimeUnavailable",
    "OfficeTimeoutError",
    "OfficeUnsupportedPackageError",
    "OfficeValidationError",
    "OfficeWorkerError",
]
