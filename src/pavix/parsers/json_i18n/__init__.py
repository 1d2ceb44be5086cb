"""Reading key/value JSON localisation files: ``JsonI18nExtractor``."""

from pavix.parsers.json_i18n.extraction import JsonI18nExtractor

__all__ = ["JsonI18nExtractor"]
