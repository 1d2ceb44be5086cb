# Written from pavix/parsers/idml/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.idml.reader import IdmlExtractor as IdmlExtractor

__all__ = ["IdmlExtractor"]
