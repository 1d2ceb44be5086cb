# Written from pavix/parsers/po/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.po.reader import PoExtractor as PoExtractor

__all__ = ["PoExtractor"]
