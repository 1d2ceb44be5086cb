"""Per-locale output file names: prefix + locale + suffix, safe on common file systems."""

from pavix._output.filenames import FILENAME_COLLISION as FILENAME_COLLISION
from pavix._output.filenames import FILENAME_TOO_LONG as FILENAME_TOO_LONG
from pavix._output.filenames import MAX_LOCALE_OUTPUTS as MAX_LOCALE_OUTPUTS
from pavix._output.filenames import MAX_PORTABLE_FILENAME_BYTES as MAX_PORTABLE_FILENAME_BYTES
from pavix._output.filenames import (
    MAX_PORTABLE_FILENAME_UTF16_UNITS as MAX_PORTABLE_FILENAME_UTF16_UNITS,
)
from pavix._output.filenames import RESERVED_LOCALE as RESERVED_LOCALE
from pavix._output.filenames import TOO_MANY_OUTPUTS as TOO_MANY_OUTPUTS
from pavix._output.filenames import UNSAFE_LOCALE as UNSAFE_LOCALE
from pavix._output.filenames import LocaleFilenameError as LocaleFilenameError
from pavix._output.filenames import locale_output_names as locale_output_names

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
