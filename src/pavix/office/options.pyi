# Written from pavix/office/options.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.options import ExtraTranslationPolicy as ExtraTranslationPolicy
from pavix._formats._shared.office.options import (
    MissingTranslationPolicy as MissingTranslationPolicy,
)
from pavix._formats._shared.office.options import OfficeExportOptions as OfficeExportOptions
from pavix._formats._shared.office.options import OfficeImportOptions as OfficeImportOptions
from pavix._formats._shared.office.options import OfficeValidationMode as OfficeValidationMode
from pavix._formats._shared.office.options import TagMismatchPolicy as TagMismatchPolicy

__all__ = [
    "ExtraTranslationPolicy",
    "MissingTranslationPolicy",
    "OfficeExportOptions",
    "OfficeImportOptions",
    "OfficeValidationMode",
    "TagMismatchPolicy",
]
