"""Options of office imports and exports, with their enumerations.

Nothing is checked when options are built: every limit is tested where it is used.
"""

from __future__ import annotations

import dataclasses

from pavix._enumeration import enumeration as _enumeration
from pavix._public_home import public_home
from pavix.compat import StrEnum

__all__ = [
    "ExtraTranslationPolicy",
    "MissingTranslationPolicy",
    "OfficeExportOptions",
    "OfficeImportOptions",
    "OfficeValidationMode",
    "TagMismatchPolicy",
]


@_enumeration(StrEnum)
class OfficeValidationMode:
    OFF = "off"
    BASIC = "basic"
    OPENXML = "openxml"


@_enumeration(StrEnum)
class MissingTranslationPolicy:
    PRESERVE = "preserve"
    WARN = "warn"
    ERROR = "error"


@_enumeration(StrEnum)
class ExtraTranslationPolicy:
    WARN = "warn"
    ERROR = "error"


@_enumeration(StrEnum)
class TagMismatchPolicy:
    PRESERVE = "preserve"
    WARN = "warn"
    ERROR = "error"


@dataclasses.dataclass(frozen=True)
class OfficeImportOptions:
    """Limits and area switches of an office import (and the base of the export options)."""

    timeout_seconds: float = 120.0
    startup_timeout_seconds: float = 10.0
    idle_timeout_seconds: float = 30.0
    max_frame_bytes: int = 16777216
    max_unit_bytes: int = 8388608
    max_zip_entries: int = 10000
    max_compressed_bytes: int = 1073741824
    max_uncompressed_bytes: int = 4294967296
    max_compression_ratio: float = 100.0
    max_text_unit_chars: int = 1000000
    include_headers_footers: bool = True
    include_comments: bool = True
    include_slides: bool = True
    include_speaker_notes: bool = True
    include_notes: bool = True
    include_slide_masters: bool = True
    include_slide_layouts: bool = True
    include_notes_masters: bool = True
    include_handout_masters: bool = True
    include_master_layout_content: bool = True
    include_alt_text: bool = True
    include_charts: bool = True
    include_diagrams: bool = True
    include_document_metadata: bool = True
    include_hidden_slides: bool = True
    validation_mode: OfficeValidationMode = OfficeValidationMode.BASIC


@dataclasses.dataclass(frozen=True)
class OfficeExportOptions(OfficeImportOptions):
    """The import options plus the policies and limits of an export."""

    missing_translation_policy: MissingTranslationPolicy = MissingTranslationPolicy.PRESERVE
    extra_translation_policy: ExtraTranslationPolicy = ExtraTranslationPolicy.WARN
    tag_mismatch_policy: TagMismatchPolicy = TagMismatchPolicy.ERROR
    max_translation_units: int = 1000000
    max_translation_bytes: int = 1073741824


# Named, printed and pickled under the public path they have always had.
public_home(
    "pavix.office.options",
    ExtraTranslationPolicy,
    MissingTranslationPolicy,
    OfficeExportOptions,
    OfficeImportOptions,
    OfficeValidationMode,
    TagMismatchPolicy,
)
