"""Names of the flat row projection: columns, string modes, the row type and defaults."""

from pavix._enumeration import enumeration as _enumeration
from pavix.compat import StrEnum


@_enumeration(StrEnum)
class StringMode:
    SANITIZED = "sanitized"
    RAW = "raw"


@_enumeration(StrEnum)
class DictField:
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


TranslationRow = dict[str, str]

DEFAULT_DICT_FIELDS: tuple[DictField, ...] = (
    DictField.SOURCE_LANGUAGE,
    DictField.TARGET_LANGUAGE,
    DictField.SOURCE,
    DictField.TARGET,
    DictField.DOMAIN,
)
