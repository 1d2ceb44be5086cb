"""Per-locale output file names: prefix + locale + suffix, safe on common file systems."""

from pavix._public_home import public_home
from pavix.pavixcore import io as _native

__all__ = [
    "FILENAME_COLLISION",
    "FILENAME_TOO_LONG",
    "MAX_LOCALE_OUTPUTS",
    "MAX_PORTABLE_FILENAME_BYTES",
    "MAX_PORTABLE_FILENAME_UTF16_UNITS",
    "RESERVED_LOCALE",
    "TOO_MANY_OUTPUTS",
    "UNSAFE_LOCALE",
    "LocaleFilenameError",
    "locale_output_names",
]

MAX_PORTABLE_FILENAME_BYTES = _native.MAX_PORTABLE_FILENAME_BYTES
MAX_PORTABLE_FILENAME_UTF16_UNITS = _native.MAX_PORTABLE_FILENAME_UTF16_UNITS
MAX_LOCALE_OUTPUTS = _native.MAX_LOCALE_OUTPUTS

UNSAFE_LOCALE = "unsafe"
RESERVED_LOCALE = "reserved"
FILENAME_TOO_LONG = "too_long"
FILENAME_COLLISION = "collision"
TOO_MANY_OUTPUTS = "too_many"

_WINDOWS_FORBIDDEN_CHARACTERS = frozenset('<>:"/\\|?*')
_WINDOWS_RESERVED_STEMS = frozenset(
    {"aux", "clock$", "con", "conin$", "conout$", "nul", "prn"}
    | {f"{device}{digit}" for device in ("com", "lpt") for digit in "123456789\u00b9\u00b2\u00b3"}
)


class LocaleFilenameError(ValueError):
    """A locale that cannot become a safe file name; ``reason`` is one of the codes above."""

    def __init__(self, reason, *, locale=None, filename=None):
        super().__init__(reason)
        self.reason = reason
        self.locale = locale
        self.filename = filename


def locale_output_names(locales, *, prefix="", suffix):
    """Pairs (locale as given, file name), one per distinct locale, in first-seen order."""
    return _native.locale_output_names(locales, prefix, suffix)


public_home("pavix.io.filenames", LocaleFilenameError, locale_output_names)
