# Written from pavix/_formats/xliff/tags.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.parsers.xliff.tags import XliffTagParser as XliffTagParser

__all__ = ["XliffTagParser"]

InlineTriple: TypeAlias = tuple[str, dict, list]
