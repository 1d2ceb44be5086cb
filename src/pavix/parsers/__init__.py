"""The readers of every input format, and ``extractors``: their classes by format name.

Importing the package imports every reader module by a written import and builds the
namespace; no file is opened and no reader is built. A reader module that fails to import
makes the import of the package fail.
"""

import dataclasses

from pavix.parsers.csv.extraction import CsvExtractor
from pavix.parsers.html.extraction import HtmlExtractor
from pavix.parsers.idml.extraction import IdmlExtractor
from pavix.parsers.json_i18n.extraction import JsonI18nExtractor
from pavix.parsers.pavix.extraction import PavixExtractor
from pavix.parsers.po.extraction import PoExtractor
from pavix.parsers.tmx.extraction import TmxExtractor
from pavix.parsers.tmx.models import TmxParseMode
from pavix.parsers.tmx.parallel import TmxParallelOptions
from pavix.parsers.xliff.extraction import XliffExtractor
from pavix.parsers.xlsx.extraction import XlsxExtractor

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


@dataclasses.dataclass(frozen=True)
class ExtractorNamespace:
    """The reader class of each format, by the format's short name."""

    csv: type = CsvExtractor
    html: type = HtmlExtractor
    idml: type = IdmlExtractor
    json: type = JsonI18nExtractor
    json_i18n: type = JsonI18nExtractor
    pavix: type = PavixExtractor
    po: type = PoExtractor
    tmx: type = TmxExtractor
    xliff: type = XliffExtractor
    xlsx: type = XlsxExtractor


extractors = ExtractorNamespace()
