# Written from pavix/parsers/json_i18n/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.json_i18n.reader import JsonI18nExtractor as JsonI18nExtractor

__all__ = ["JsonI18nExtractor"]
