"""The asynchronous twin of ``pavix.stream`` for callers that run an event loop.

Each format function returns at once the import pipeline's asynchronous iterator over the
file's (unit id, ``Data``) pairs, read on a worker thread while the caller iterates.
``tmx_batches`` hands out the units of a TMX file in lists, ``to_dict`` flat rows and the
awaitable ``write_jsonl`` writes a JSONL unit stream. The module uses nothing of
``pavix.stream`` when it is loaded, since that module loads this one.
"""

# ruff: noqa: F822 -- the public functions are made from the table at the end of the module

from pavix import _api
from pavix._api import (
    ANY,
    positional,
)
from pavix._formats.po.reader import PoImportMode  # noqa: F401 -- kept importable from here
from pavix._formats.tmx.models import TmxParseMode  # noqa: F401 -- kept importable from here
from pavix._reading import async_bridge
from pavix._reading.file_rows import file_rows
from pavix._reading.projection import ExtractItem as ExtractItem
from pavix._reading.projection import TmxBatch as TmxBatch
from pavix.data.structure import Data as Data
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
    "tmx_batches",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]


_TAIL = _api.projection_tail()
_ROW_BATCH_SIZE = 256


async def _write_jsonl(filepath, output, context, **options):
    """Writes the units of ``filepath`` as JSONL to ``output``; resolves to the path."""
    # Loaded when awaited: importing this module loads neither the facade nor the pipeline.
    from pavix.logic import Pavix

    return await Pavix.to_jsonl_async(filepath, output, context, **options)


def _rows(filepath, source_language, target_language, domain, *, fields, **options):
    """An asynchronous iterator of the flat rows of ``pavix.stream.to_dict``, produced on a
    worker thread; ``fields`` is copied at the call."""
    fields = tuple(fields)

    def rows():
        return file_rows(
            filepath, source_language, target_language, domain, fields=fields, **options
        )

    return async_bridge.AsyncExtractionBridge(rows, batch_size=_ROW_BATCH_SIZE)


globals().update(
    _api.public_functions(
        __name__,
        [
            _api.reading_row("async", "pavix"),
            _api.reading_row("async", "pavix_json"),
            _api.reading_row("async", "file"),
            _api.reading_row("async", "tmx"),
            _api.operation_row("tmx_batches", "import_tmx_batches_async"),
            _api.reading_row("async", "xliff"),
            _api.reading_row("async", "csv"),
            _api.reading_row("async", "xlsx"),
            _api.reading_row("async", "html"),
            _api.reading_row("async", "json_i18n"),
            _api.reading_row("async", "idml"),
            _api.reading_row("async", "po"),
            _api.reading_row("async", "docx"),
            _api.reading_row("async", "pptx"),
            (
                "write_jsonl",
                __name__,
                "_write_jsonl",
                (
                    positional("filepath"),
                    positional("output"),
                    positional("context", ANY, None),
                    *_TAIL,
                ),
                _write_jsonl,
            ),
            ("to_dict", __name__, "_rows", _api.row_keywords()),
        ],
    )
)
