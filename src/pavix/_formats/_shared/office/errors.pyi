# Written from pavix/_formats/_shared/office/errors.py by scripts/generate_stubs.py.
# Do not edit.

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

class OfficeCancelledError(OfficeError):
    pass

class OfficeError(Exception):
    pass

class OfficePackageError(OfficeError):
    pass

class OfficeProtocolError(OfficeError):
    pass

class OfficeProtocolVersionError(OfficeProtocolError):
    pass

class OfficeRefusedUnitError(OfficeReinsertionError, ValueError):
    pass

class OfficeReinsertionError(OfficeError):
    pass

class OfficeRuntimeUnavailable(OfficeError):
    pass

class OfficeTimeoutError(OfficeError):
    pass

class OfficeUnsupportedPackageError(OfficePackageError):
    pass

class OfficeValidationError(OfficeError):
    pass

class OfficeWorkerError(OfficeError):
    pass
