# Written from pavix/_formats/xliff/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix._reading.extractor import ExtractItem as ExtractItem
from pavix.data.structure import Plural
from pavix.parsers.xliff.extraction import XliffExtractor as XliffExtractor
from pavix.parsers.xliff.extraction import XliffFileContext as XliffFileContext

__all__ = ["ExtractItem", "XliffExtractor", "XliffFileContext"]

_PluralRoots: TypeAlias = dict[str, tuple[str, Plural, dict[str, str]]]
