"""Reading key/value JSON localisation files: ``JsonI18nExtractor``."""

from pavix._formats.json_i18n.reader import JsonI18nExtractor

__all__ = ["JsonI18nExtractor"]
