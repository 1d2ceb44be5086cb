"""Re-exports ``pavix._formats.json_i18n.reader`` under its public path."""

from pavix._formats.json_i18n.reader import JsonI18nExtractor as JsonI18nExtractor
from pavix._formats.json_i18n.reader import _JsonI18nIndex as _JsonI18nIndex

__all__ = ["JsonI18nExtractor"]
