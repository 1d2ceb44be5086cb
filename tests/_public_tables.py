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


class TabularChoices(dict):
    """The keywords the tabular options' record was made of, as they were given."""


def pipeline_shaped(recorder, pipeline):
    """A stand-in for the unchecked function below ``pipeline`` that hands each call to
    ``recorder`` as ``pipeline`` itself is called: its positional parameters by position, the
    rest by keyword in its order, the projection options and the tabular choices (as their
    record's maker was given them) one by one."""
    import inspect

    parameters = inspect.signature(pipeline).parameters

    def call(projection, **arguments):
        for field in projection.__match_args__:
            arguments[field] = getattr(projection, field)
        if isinstance(arguments.get("options"), TabularChoices):
            choices = arguments.pop("options")
            arguments.update({name: choices[name] for name in parameters if name in choices})
        positional = [
            name
            for name, parameter in parameters.items()
            if parameter.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD
        ]
        values = tuple(arguments.pop(name) for name in positional)
        keywords = {name: arguments[name] for name in parameters if name in arguments}
        return recorder(*values, **keywords)

    return call


def record_pipeline(monkeypatch, module, name, recorder):
    """Puts ``recorder`` in place of ``module.name`` and, for a function of
    ``pavix.importers``, of the unchecked function ``_<name>_with`` beside it, which the
    public reading functions call by name."""
    import importlib

    from pavix._formats._shared import tabular

    home = getattr(getattr(module, name, None), "__module__", "")
    monkeypatch.setattr(module, name, recorder)
    if getattr(module, "__name__", "") != "pavix.importers":
        return
    monkeypatch.setattr(tabular, "import_options", lambda **choices: TabularChoices(choices))
    owner = importlib.import_module(home)
    if hasattr(owner, "import_options"):
        # A format's reading forms make the tabular record with the name their module imports.
        monkeypatch.setattr(owner, "import_options", lambda **choices: TabularChoices(choices))
    inner = f"_{name}_with"
    if hasattr(owner, inner):
        monkeypatch.setattr(owner, inner, pipeline_shaped(recorder, getattr(owner, name)))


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
