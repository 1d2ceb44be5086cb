"""The office error family: every failure of an office import or export is one of these."""

from __future__ import annotations

from pavix._public_home import public_home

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


class OfficeError(Exception):
    """Base of every office failure."""


class OfficeRuntimeUnavailable(OfficeError):
    """The office worker runtime cannot be found or does not match its manifest."""


class OfficeProtocolError(OfficeError):
    """A worker frame or payload that breaks the protocol."""


class OfficeProtocolVersionError(OfficeProtocolError):
    """The worker runtime speaks another major protocol version."""


class OfficeWorkerError(OfficeError):
    """The worker process failed or reported an error."""


class OfficeTimeoutError(OfficeError):
    """A worker request or command ran out of time."""


class OfficeCancelledError(OfficeError):
    """Defined for callers that catch it; cancelled operations end with AsyncExportCancelled."""


class OfficePackageError(OfficeError):
    """An unreadable, unsafe or over-limit package or part."""


class OfficeUnsupportedPackageError(OfficePackageError):
    """An encrypted, macro-enabled, unexpected or unknown kind of package."""


class OfficeValidationError(OfficeError):
    """A written package that fails its check."""


class OfficeReinsertionError(OfficeError):
    """An export that is refused or fails."""


class OfficeRefusedUnitError(OfficeReinsertionError, ValueError):
    """A unit an export refuses (a text no package can hold, a translation that leaves out or
    repeats a field): an office failure, and the ValueError every other writer raises for a
    unit it refuses, so a caller of either catches it."""


# Named, printed and pickled under the public path they have always had.
public_home(
    "pavix.office.errors",
    OfficeCancelledError,
    OfficeError,
    OfficePackageError,
    OfficeProtocolError,
    OfficeProtocolVersionError,
    OfficeRefusedUnitError,
    OfficeReinsertionError,
    OfficeRuntimeUnavailable,
    OfficeTimeoutError,
    OfficeUnsupportedPackageError,
    OfficeValidationError,
    OfficeWorkerError,
)
