# Written from pavix/parsers/pavix/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pavix.reader import PavixExtractor as PavixExtractor

__all__ = ["PavixExtractor"]
