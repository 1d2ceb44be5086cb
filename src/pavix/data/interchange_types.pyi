# Written from pavix/data/interchange_types.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.compat import StrEnum as StrEnum

TranslationRow: TypeAlias = dict[str, str]

class StringMode(StrEnum):
    SANITIZED = "sanitized"
    RAW = "raw"

class DictField(StrEnum):
    SOURCE_LANGUAGE = "source_language"
    TARGET_LANGUAGE = "target_language"
    SOURCE = "source"
    TARGET = "target"
    DOMAIN = "domain"
    UNIT_ID = "unit_id"
    SOURCE_LOCALE = "source_locale"
    TARGET_LOCALE = "target_locale"
    STATUS = "status"
    RESOURCE = "resource"
    PROJECT = "project"

DEFAULT_DICT_FIELDS: tuple[DictField, ...]
