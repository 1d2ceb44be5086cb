"""Argument tables of the public parse and stream functions, as their pipeline functions
receive them by default, and a recording stand-in for pipeline functions."""

from pavix.parsers.po.extraction import PoImportMode
from pavix.parsers.tmx.models import TmxParseMode
from pavix.types import TagSyntax, UnsupportedTagPolicy

TAIL = {
    "include_tags": False,
    "tag_syntax": TagSyntax.NATIVE,
    "unsupported_tags": UnsupportedTagPolicy.ERROR,
    "runtime_placeholders": True,
    "inline_placeholders": True,
    "placeholder_syntaxes": None,
}
CSV = {
    "header_mode": "auto",
    "include_header_as_data": False,
    "source_column": "auto",
    "target_column": "auto",
    "target_columns": None,
    "id_column": "auto",
    "status_column": "auto",
    "comment_column": "auto",
    "preserve_extra_columns": True,
    "strict_language_headers": True,
}
XLSX = {
    **{
        key: value
        for key, value in CSV.items()
        if key not in ("preserve_extra_columns", "strict_language_headers")
    },
    "sheet_name": "",
    "sheet_index": 0,
    "preserve_extra_columns": True,
    "strict_language_headers": True,
}
TARGETS_CSV = {key: value for key, value in CSV.items() if key != "target_column"}
TARGETS_XLSX = {key: value for key, value in XLSX.items() if key != "target_column"}
TMX_POSITIONAL = (None, None, None, TmxParseMode.FULL)
PO_MODE = {"mode": PoImportMode.AUTO}


class Recorder:
    """A stand-in pipeline function that records its calls and returns a marker."""

    def __init__(self, result="result"):
        self.calls = []
        self.result = result

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.result


# The public PO reading functions call the reading function by name, every argument by name
# and the projection options as one record: (public module, its name of that function, the
# pipeline function it reads as).
PO_READING_FUNCTIONS = [
    ("pavix.parse", "_import_po_with", "import_po"),
    ("pavix.stream", "_stream_po_with", "stream_po"),
    ("pavix.parse.async_", "_import_po_async_with", "import_po_async"),
    ("pavix.stream.async_", "_import_po_async_with", "import_po_async"),
]


def pipeline_shaped(recorder):
    """A stand-in for a PO reading function that hands each call to ``recorder`` as the
    pipeline function is called: the path and the locales by position, the rest by keyword in
    order, the projection options one by one."""

    def call(filepath, source_locale, target_locale, projection, **keywords):
        for field in projection.__match_args__:
            keywords[field] = getattr(projection, field)
        return recorder(filepath, source_locale, target_locale, **keywords)

    return call


def record_pipeline(monkeypatch, module, name, recorder):
    """Puts ``recorder`` in place of ``module.name`` and, for a PO pipeline function, of the
    reading function every public PO function calls by name."""
    import importlib

    monkeypatch.setattr(module, name, recorder)
    if getattr(module, "__name__", "") != "pavix.importers":
        return
    for public, inner, pipeline in PO_READING_FUNCTIONS:
        if pipeline == name:
            owner = importlib.import_module(public)
            monkeypatch.setattr(owner, inner, pipeline_shaped(recorder))


def detection_double(fake_module, detected_bytes=None):
    """Installs a format detection that names the format of a path by its suffix and
    answers ``detected_bytes`` for a byte buffer; returns the list of what it was asked about
    (paths as texts, buffers as bytes)."""
    from pavix.compat import StrEnum

    class PavixInputFormat(StrEnum):
        PAVIX = "pavix"
        PAVIX_JSON = "pavix_json"
        TMX = "tmx"
        XLIFF = "xliff"
        CSV = "csv"
        XLSX = "xlsx"
        DOCX = "docx"
        PPTX = "pptx"
        HTML = "html"
        PO = "po"
        JSON_I18N = "json_i18n"
        IDML = "idml"

    by_suffix = {
        "po": "po",
        "tmx": "tmx",
        "xlf": "xliff",
        "xliff": "xliff",
        "json": "pavix_json",
        "pavix": "pavix",
    }
    buffers = []

    def detect_format(path):
        buffers.append(str(path))
        return PavixInputFormat(by_suffix[str(path).rsplit(".", 1)[-1]])

    def detect_format_from_bytes(data):
        buffers.append(data)
        return PavixInputFormat(detected_bytes)

    fake_module(
        "pavix.format_detection",
        PavixInputFormat=PavixInputFormat,
        detect_format=detect_format,
        detect_format_from_bytes=detect_format_from_bytes,
    )
    return buffers
