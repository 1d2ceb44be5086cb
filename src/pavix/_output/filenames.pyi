# Written from pavix/_output/filenames.py by scripts/generate_stubs.py.
# Do not edit.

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

FILENAME_COLLISION: str

FILENAME_TOO_LONG: str

MAX_LOCALE_OUTPUTS: int

MAX_PORTABLE_FILENAME_BYTES: int

MAX_PORTABLE_FILENAME_UTF16_UNITS: int

RESERVED_LOCALE: str

TOO_MANY_OUTPUTS: str

UNSAFE_LOCALE: str

class LocaleFilenameError(ValueError):
    def __init__(self, reason, *, locale=None, filename=None): ...

def locale_output_names(locales, *, prefix="", suffix): ...
