"""The asynchronous twin of ``pavix.parse`` for callers that run an event loop.

Each format function returns at once the import pipeline's asynchronous iterator over the
file's (unit id, ``Data``) pairs, read on a worker thread while the caller iterates; it is an
ordinary function, not awaitable. ``to_dict`` is awaitable and resolves to a list of rows.
"""

# ruff: noqa: F822 -- the public functions are made from the table at the end of the module

from pavix import _api
from pavix._formats.po.reader import PoImportMode  # noqa: F401 -- kept importable from here
from pavix._formats.tmx.models import TmxParseMode  # noqa: F401 -- kept importable from here
from pavix._reading.projection import ExtractItem as ExtractItem
from pavix.data.structure import Data as Data
from pavix.pavixcore import records as _records
from pavix.stream.async_ import to_dict as _stream_rows
from pavix.types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.types import DictField as DictField
from pavix.types import StringMode as StringMode
from pavix.types import TagSyntax as TagSyntax
from pavix.types import TranslationRow as TranslationRow
from pavix.types import UnsupportedTagPolicy as UnsupportedTagPolicy

__all__ = [
    "csv",
    "docx",
    "file",
    "html",
    "idml",
    "json_i18n",
    "pavix",
    "pavix_json",
    "po",
    "pptx",
    "tmx",
    "to_dict",
    "xliff",
    "xlsx",
]


async def _collect_rows(filepath, source_language, target_language, domain, **options):
    """Awaits the rows of ``pavix.stream.async_.to_dict`` for the file into a list."""
    collected = []
    async for row in _stream_rows(filepath, source_language, target_language, domain, **options):
        _records.expect(row, dict, "dict")
        collected.append(row)
    return collected


globals().update(
    _api.public_functions(
        __name__,
        [
            _api.reading_row("async", "file"),
            _api.reading_row("async", "pavix"),
            _api.reading_row("async", "pavix_json"),
            _api.reading_row("async", "tmx"),
            _api.reading_row("async", "xliff"),
            _api.reading_row("async", "csv"),
            _api.reading_row("async", "xlsx"),
            _api.reading_row("async", "html"),
            _api.reading_row("async", "po"),
            _api.reading_row("async", "json_i18n"),
            _api.reading_row("async", "idml"),
            _api.reading_row("async", "docx"),
            _api.reading_row("async", "pptx"),
            ("to_dict", __name__, "_collect_rows", _api.row_keywords(), _collect_rows),
        ],
    )
)
