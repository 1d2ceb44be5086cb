"""Reading a file into one whole in-memory document.

One function per input format forwards, unchanged, to the import function of the same
format in ``pavix.importers``, which is loaded on the first call; ``file`` detects the
format, ``files`` reads several paths in turn and ``to_dict`` reads a file straight into
flat rows. Every function checks its arguments' types before anything is read.
"""

from pavix import _api
from pavix._api import positional
from pavix._formats.tmx import modes as _tmx_modes  # noqa: F401 -- loaded with the module
from pavix._reading.file_rows import file_rows
from pavix._reading.modes import PoImportMode  # noqa: F401 -- kept importable from here
from pavix.data.interchange_types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.data.interchange_types import DictField as DictField
from pavix.data.interchange_types import StringMode as StringMode
from pavix.data.interchange_types import TranslationRow as TranslationRow
from pavix.types.content import TagSyntax as TagSyntax
from pavix.types.content import UnsupportedTagPolicy as UnsupportedTagPolicy

# Loaded when first asked for: the twin needs the event loop, the writers every exporter,
# and the parallel options the TMX reader.
__getattr__ = _api.lazy_attributes(
    __name__,
    {
        "TmxParseMode": "pavix._formats.tmx.modes:TmxParseMode",
        "async_": "pavix.parse.async_",
        "write": "pavix.parse.write",
        "TmxParallelOptions": "pavix.parsers.tmx.parallel:TmxParallelOptions",
    },
)

__all__ = [
    "TmxParallelOptions",
    "TmxParseMode",
    "async_",
    "csv",
    "csv_targets",
    "docx",
    "file",
    "files",
    "html",
    "idml",
    "json_i18n",
    "pavix",
    "pavix_json",
    "po",
    "po_targets",
    "pptx",
    "tmx",
    "tmx_parallel",
    "to_dict",
    "write",
    "xliff",
    "xlsx",
    "xlsx_targets",
]

_FILES_MESSAGE = "filepaths must be a sequence of paths, not a single path"
_TAIL = _api.projection_tail()


def _read_files(filepaths, **options):
    """Reads each path of ``filepaths`` (any iterable but a single text) with ``file``, in
    order, and returns the list of documents."""
    documents = []
    for path in filepaths:
        documents.append(file(str(path), **options))  # noqa: F821 -- made from the table below
    return documents


def _read_rows(filepath, source_language, target_language, domain, **options):
    """Reads the rows of ``pavix.stream.to_dict`` for the file into a list."""
    return list(file_rows(filepath, source_language, target_language, domain, **options))


globals().update(
    _api.public_functions(
        __name__,
        [
            _api.reading_row("import", "file"),
            (
                "files",
                __name__,
                "_read_files",
                (positional("filepaths", (4, _FILES_MESSAGE, None)), *_TAIL),
            ),
            _api.reading_row("import", "pavix"),
            _api.reading_row("import", "pavix_json"),
            _api.reading_row("import", "tmx"),
            _api.reading_row("import", "tmx_parallel"),
            _api.reading_row("import", "xliff"),
            _api.reading_row("import", "csv"),
            _api.operation_row("csv_targets", "import_csv_targets"),
            _api.reading_row("import", "xlsx"),
            _api.operation_row("xlsx_targets", "import_xlsx_targets"),
            _api.reading_row("import", "html"),
            _api.reading_row("import", "po"),
            _api.operation_row("po_targets", "import_po_targets"),
            _api.reading_row("import", "json_i18n"),
            _api.reading_row("import", "idml"),
            _api.reading_row("import", "docx"),
            _api.reading_row("import", "pptx"),
            ("to_dict", __name__, "_read_rows", _api.row_keywords()),
        ],
    )
)
