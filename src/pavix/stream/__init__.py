"""Opening a file as a streaming document: metadata at once, units as they are iterated.

One function per input format forwards, unchanged, to the stream function of the same
format in ``pavix.importers`` (loaded on the first call). ``to_dict`` reads a file into a
lazy iterator of flat rows and ``write_jsonl`` writes its units as a JSONL unit stream.
"""

from pavix import _api
from pavix._api import (
    ANY,
    PATH,
    positional,
)
from pavix._formats.tmx.modes import TmxParseMode  # noqa: F401 -- kept importable from here
from pavix._reading.file_rows import file_rows as _rows  # noqa: F401 -- to_dict's body
from pavix._reading.modes import PoImportMode  # noqa: F401 -- kept importable from here
from pavix.data.interchange_types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.data.interchange_types import DictField as DictField
from pavix.data.interchange_types import StringMode as StringMode
from pavix.data.interchange_types import TranslationRow as TranslationRow
from pavix.types.content import TagSyntax as TagSyntax
from pavix.types.content import UnsupportedTagPolicy as UnsupportedTagPolicy

# Loaded when first asked for: the twin needs the event loop, the JSONL context the writer.
__getattr__ = _api.lazy_attributes(
    __name__,
    {
        "async_": "pavix.stream.async_",
        "PavixJsonContext": "pavix.io.stream_json:PavixJsonContext",
    },
)

__all__ = [
    "PavixJsonContext",
    "async_",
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
    "tmx_parallel",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]

_TAIL = _api.projection_tail()
_PATH = (positional("filepath", PATH),)


def _write_jsonl(filepath, output, context, **options):
    """Writes the units of ``filepath`` as JSONL to ``output`` (a file with a suffix, or a
    directory that gets "<input stem>.jsonl") on an event loop of its own; returns the path."""
    # The event loop and the twin (which loads the import pipeline) are imported by the first
    # call: importing this module loads neither.
    import asyncio

    from pavix.stream import async_

    operation = async_.write_jsonl(filepath, output, context, **options)
    try:
        return asyncio.run(operation)
    except RuntimeError:
        operation.close()
        raise


globals().update(
    _api.public_functions(
        __name__,
        [
            _api.reading_row("stream", "pavix"),
            _api.reading_row("stream", "pavix_json"),
            _api.reading_row("stream", "file"),
            _api.reading_row("stream", "tmx"),
            _api.reading_row("stream", "tmx_parallel"),
            _api.reading_row("stream", "xliff"),
            _api.reading_row("stream", "csv"),
            _api.reading_row("stream", "xlsx"),
            _api.reading_row("stream", "html"),
            _api.reading_row("stream", "json_i18n"),
            _api.reading_row("stream", "idml"),
            _api.reading_row("stream", "po"),
            _api.reading_row("stream", "docx"),
            _api.reading_row("stream", "pptx"),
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
            ),
            ("to_dict", __name__, "_rows", _api.row_keywords()),
        ],
    )
)
