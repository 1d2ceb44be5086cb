"""Sheets, pages, packages and key/value JSON into documents, through their readers.

Each format has the three operations of every import, built on one of three patterns: the
eager import collects the reader's units; the stream reads the first unit before it takes
the reader's metadata, so the document knows what the reader settled on opening the file;
the asynchronous import hands the reader's extraction to a bridge. DOCX and PPTX forward to
the office facade. The readers and the facade are loaded when first used.
"""

# ruff: noqa: F822 -- the reading functions are made from the rows of pavix._operations

from __future__ import annotations

import importlib
from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _api, _operations
from pavix._reading.projection import (  # noqa: F401 -- in the rows' annotations
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
)
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.importers import _options
from pavix.importers._assembly import (
    _build_csv_structure,
    _build_html_structure,
    _build_idml_structure,
    _build_json_i18n_structure,
    _build_xlsx_structure,
    _collect_items,
    _prime_items,
    _streaming_structure,
)
from pavix.importers._options import _expect_progress
from pavix.types.content import TagSyntax, UnsupportedTagPolicy  # noqa: F401 -- as above

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge  # noqa: F401 -- as above

    # What builds a document from a reader and its collected units.
    Builder = Callable[[Any, dict[str, Data]], BaseStructure]

__all__ = [
    "import_csv",
    "import_csv_async",
    "import_docx",
    "import_docx_async",
    "import_html",
    "import_html_async",
    "import_idml",
    "import_idml_async",
    "import_json_i18n",
    "import_json_i18n_async",
    "import_pptx",
    "import_pptx_async",
    "import_xlsx",
    "import_xlsx_async",
    "stream_csv",
    "stream_docx",
    "stream_html",
    "stream_idml",
    "stream_json_i18n",
    "stream_pptx",
    "stream_xlsx",
]


def _reader_class(module: str, name: str, format_name: str) -> Any:
    """``name`` of ``module``; a reader this build does not hold yet fails naming its format."""
    try:
        loaded = importlib.import_module(module)
    except ModuleNotFoundError as error:
        # Only the reader's own module (or a package above it) may be missing; a missing
        # dependency of a reader that exists is that reader's error.
        missing = error.name or ""
        if not (module == missing or module.startswith(missing + ".")):
            raise
        loaded = None
    if not hasattr(loaded, name):
        raise NotImplementedError(f"{format_name} import is not available: its reader is not built")
    return getattr(loaded, name)


def _tabular_options(**choices: Any) -> Any:
    return _reader_class("pavix.tabular", "build_import_options", "CSV and XLSX")(**choices)


def _eager(
    reader: Any, desc: str, progress: bool, build: Builder, projection: ProjectionOptions
) -> BaseStructure:
    return build(reader, _collect_items(reader._extract_with(projection), desc, progress))


def _eager_native(
    reader: Any, desc: str, progress: bool, build: Builder, projection: ProjectionOptions
) -> BaseStructure:
    """The document of a reader that reads, projects and builds its units natively in
    batches (``materialize``), under a bar ``desc`` with ``progress``."""
    bar = _options._progress_bar(desc) if progress else None
    try:
        data = reader.materialize(projection, bar)
    finally:
        if bar is not None:
            bar.close()
    return build(reader, data)


def _stream(reader: Any, build: Builder, projection: ProjectionOptions) -> StreamingStructure:
    items = _prime_items(reader._extract_with(projection))
    return _streaming_structure(build(reader, {}), items)


def _office(name: str) -> Callable[..., Any]:
    # The office facade is heavy; it is loaded by the first DOCX or PPTX operation.
    return getattr(importlib.import_module("pavix.office"), name)


# ---- the readers of each format -----------------------------------------------------------

# By format: the reader class (module, name, the format's name when it is missing), what
# builds its document, the bar of an eager import, and whether the reader builds its units
# natively in batches.
_READERS = {
    "csv": (
        ("pavix.parsers.csv.extraction", "CsvExtractor", "CSV"),
        _build_csv_structure,
        "Parsing CSV",
        True,
    ),
    "xlsx": (
        ("pavix.parsers.xlsx.extraction", "XlsxExtractor", "XLSX"),
        _build_xlsx_structure,
        "Parsing XLSX",
        True,
    ),
    "html": (
        ("pavix.parsers.html.extraction", "HtmlExtractor", "HTML"),
        _build_html_structure,
        "Parsing HTML",
        True,
    ),
    "idml": (
        ("pavix.parsers.idml.extraction", "IdmlExtractor", "IDML"),
        _build_idml_structure,
        "Parsing IDML",
        False,
    ),
    "json_i18n": (
        ("pavix.parsers.json_i18n.extraction", "JsonI18nExtractor", "JSON i18n"),
        _build_json_i18n_structure,
        "Parsing JSON",
        True,
    ),
}
_TABULAR_FIELDS = frozenset(name for name, *_ in _operations.tabular_import(sheet=True))


def _reader(name: str, *arguments: Any) -> Any:
    """The reader of format ``name`` on ``arguments``."""
    return _reader_class(*_READERS[name][0])(*arguments)


def _checked_options(form: str, arguments: dict[str, Any]) -> tuple[Any, ...]:
    """A reading function's ``arguments`` (its ``locals()``) with the progress switch (an
    import's), the projection options and the tabular options checked in that order: the
    other arguments, the switch, the projection record and the tabular record (or None)."""
    arguments = dict(arguments)
    progress = arguments.pop("progress", False)
    if form == "import":
        _expect_progress(progress)
    projection = _projection_options(
        *(arguments.pop(field) for field in _operations.PROJECTION_FIELDS)
    )
    tabular = {field: arguments.pop(field) for field in _TABULAR_FIELDS if field in arguments}
    return arguments, progress, projection, _tabular_options(**tabular) if tabular else None


def _read(name: str, form: str, arguments: dict[str, Any]) -> Any:
    """The ``form`` of reading format ``name`` with a function's ``arguments`` (its
    ``locals()``), checked before the reader is made; the reader runs as the form asks."""
    arguments, progress, projection, options = _checked_options(form, arguments)
    if options is not None:
        arguments["options"] = options
    reader = _reader(name, *arguments.values())
    _, build, desc, native = _READERS[name]
    if form == "async":
        return reader._extract_async_with(projection)
    if form == "stream":
        return _stream(reader, build, projection)
    return (_eager_native if native else _eager)(reader, desc, progress, build, projection)


def _read_office(name: str, form: str, arguments: dict[str, Any]) -> Any:
    """The ``form`` of reading the Office format ``name``: the office facade's function of
    the same name, with the same arguments."""
    arguments = dict(arguments)
    filepath = arguments.pop("filepath")
    locales = (arguments.pop("source_locale"), arguments.pop("target_locale"))
    return _office(_operations.form_name(name, form))(filepath, *locales, **arguments)


# Three functions per format: import_<format>, stream_<format> and import_<format>_async.
_api.reader_functions(
    globals(),
    [row for row in _operations.READERS if row["name"] in _READERS],
    "return _read({name!r}, {form!r}, locals())",
    _operations.FORM_RETURNS,
)
_api.reader_functions(
    globals(),
    [row for row in _operations.READERS if row["office"]],
    "return _read_office({name!r}, {form!r}, locals())",
    _operations.FORM_RETURNS,
)
