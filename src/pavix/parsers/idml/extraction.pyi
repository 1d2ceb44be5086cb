# Written from pavix/parsers/idml/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.idml.reader import IdmlExtractor as IdmlExtractor

__all__ = ["IdmlExtractor"]
