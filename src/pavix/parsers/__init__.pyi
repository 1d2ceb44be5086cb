# Written from pavix/parsers/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from dataclasses import dataclass

from pavix.parsers.csv.extraction import CsvExtractor as CsvExtractor
from pavix.parsers.html.extraction import HtmlExtractor as HtmlExtractor
from pavix.parsers.idml.extraction import IdmlExtractor as IdmlExtractor
from pavix.parsers.json_i18n.extraction import JsonI18nExtractor as JsonI18nExtractor
from pavix.parsers.pavix.extraction import PavixExtractor as PavixExtractor
from pavix.parsers.po.extraction import PoExtractor as PoExtractor
from pavix.parsers.tmx.extraction import TmxExtractor as TmxExtractor
from pavix.parsers.tmx.models import TmxParseMode as TmxParseMode
from pavix.parsers.tmx.parallel import TmxParallelOptions as TmxParallelOptions
from pavix.parsers.xliff.extraction import XliffExtractor as XliffExtractor
from pavix.parsers.xlsx.extraction import XlsxExtractor as XlsxExtractor

__all__ = [
    "CsvExtractor",
    "ExtractorNamespace",
    "HtmlExtractor",
    "IdmlExtractor",
    "JsonI18nExtractor",
    "PavixExtractor",
    "PoExtractor",
    "TmxExtractor",
    "TmxParallelOptions",
    "TmxParseMode",
    "XliffExtractor",
    "XlsxExtractor",
    "extractors",
]

@dataclass(frozen=True)
class ExtractorNamespace:
    csv: type = ...
    html: type = ...
    idml: type = ...
    json: type = ...
    json_i18n: type = ...
    pavix: type = ...
    po: type = ...
    tmx: type = ...
    xliff: type = ...
    xlsx: type = ...

extractors: ExtractorNamespace
