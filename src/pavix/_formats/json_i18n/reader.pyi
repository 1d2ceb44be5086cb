# Written from pavix/_formats/json_i18n/reader.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.parsers.json_i18n.extraction import JsonI18nExtractor as JsonI18nExtractor

__all__ = ["JsonI18nExtractor"]
