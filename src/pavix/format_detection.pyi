# Written from pavix/format_detection.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike

from pavix.compat import StrEnum

__all__ = ["PavixInputFormat", "detect_format", "detect_format_from_bytes"]

class PavixInputFormat(StrEnum):
    PAVIX = "pavix"
    TMX = "tmx"
    XLIFF = "xliff"
    PAVIX_JSON = "pavix_json"
    CSV = "csv"
    XLSX = "xlsx"
    DOCX = "docx"
    PPTX = "pptx"
    HTML = "html"
    PO = "po"
    JSON_I18N = "json_i18n"
    IDML = "idml"

def detect_format(filepath: str | PathLike[str]) -> PavixInputFormat: ...
def detect_format_from_bytes(data: bytes) -> PavixInputFormat: ...
