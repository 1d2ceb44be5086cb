# Written from pavix/parsers/pavix/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pavix.reader import PavixExtractor as PavixExtractor

__all__ = ["PavixExtractor"]
