"""The asynchronous twin of ``pavix.stream`` for callers that run an event loop.

Each format function returns at once the import pipeline's asynchronous iterator over the
file's (unit id, ``Data``) pairs, read on a worker thread while the caller iterates.
``tmx_batches`` hands out the units of a TMX file in lists, ``to_dict`` flat rows and the
awaitable ``write_jsonl`` writes a JSONL unit stream. The module uses nothing of
``pavix.stream`` when it is loaded, since that module loads this one.
"""

import os

from pavix import _checking, _operation_records
from pavix._checking import (
    ANY,
    PATH,
    positional,
)
from pavix._coroutines.coroutine_function import coroutine_function
from pavix._formats.tmx.models import TmxParseMode
from pavix._public_function import PublicFunction
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.file_rows import row_bridge
from pavix._reading.modes import PoImportMode as PoImportMode
from pavix._reading.projection import ExtractItem as ExtractItem
from pavix._reading.projection import PlaceholderSyntaxes, ProjectionOptions
from pavix._reading.projection import TmxBatch as TmxBatch
from pavix.data.structure import Data as Data
from pavix.types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.types import DictField as DictField
from pavix.types import StringMode as StringMode
from pavix.types import TagSyntax as TagSyntax
from pavix.types import TranslationRow as TranslationRow
from pavix.types import UnsupportedTagPolicy as UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    # Named in the signatures only: its module loads the Office readers.
    pass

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


_TAIL = _operation_records.PROJECTION_TAIL


async def _write_jsonl(
    filepath,
    output,
    context,
    *,
    include_tags,
    tag_syntax,
    unsupported_tags,
    runtime_placeholders,
    inline_placeholders,
    placeholder_syntaxes,
):
    """Writes the units of ``filepath`` as JSONL to ``output``; resolves to the path."""
    # Loaded when awaited: importing this module loads neither the writer nor the pipeline.
    from pavix._formats.jsonl.writer import _write_checked_by_caller

    projection = ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return await _write_checked_by_caller(filepath, output, context, projection)


def _rows(filepath, source_language, target_language, domain, options):
    """An asynchronous iterator of the flat rows of ``pavix.stream.to_dict``, produced on a
    worker thread; ``fields`` is copied at the call."""
    return row_bridge(filepath, source_language, target_language, domain, options)


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = [
    _operation_records.RECORDS["import_tmx_batches_async"].public_row("tmx_batches"),
    (
        "write_jsonl",
        __name__,
        "_write_jsonl",
        (
            positional("filepath", PATH),
            positional("output", PATH),
            positional("context", ANY, None),
            *_TAIL,
        ),
        True,
    ),
    ("to_dict", __name__, "_rows", _operation_records.ROWS_OF_FILE),
]
# Each function checks its arguments through ``_checks`` by its row, then calls the function
# doing the work by name.
_checks = _checking.checkers(_ROWS, "stream.async_.")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=made.unchecked_functions(_ROWS))
def tmx_batches(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]:
    """Does what ``pavix.importers.import_tmx_batches_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        batch_size,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.tmx_batches(
        filepath,
        source_language,
        target_language,
        domain,
        batch_size,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.tmx.importing import _import_tmx_batches_async_with

    return _import_tmx_batches_async_with(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        batch_size=batch_size,
        mode=mode,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


@coroutine_function
def write_jsonl(
    filepath: str | os.PathLike[str],
    output: str | os.PathLike[str],
    context=None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
):
    """Writes the units of ``filepath`` as JSONL to ``output``; resolves to the path."""
    (
        filepath,
        output,
        context,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.write_jsonl(
        filepath,
        output,
        context,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _write_jsonl(
        filepath=filepath,
        output=output,
        context=context,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def to_dict(
    filepath: str | os.PathLike[str],
    source_language: str = "",
    target_language: str = "",
    domain: str = "",
    *,
    fields=DEFAULT_DICT_FIELDS,
    strings: StringMode | str = StringMode.SANITIZED,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
):
    "An asynchronous iterator of the flat rows of ``pavix.stream.to_dict``, produced on a\nworker thread; ``fields`` is copied at the call."
    (
        filepath,
        source_language,
        target_language,
        domain,
        fields,
        strings,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.to_dict(
        filepath,
        source_language,
        target_language,
        domain,
        fields,
        strings,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._reading.file_rows import RowOptions

    return _rows(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        options=RowOptions(
            fields=fields,
            strings=strings,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


# End of the functions made from the rows.


# The public names of reading a format are its async form itself, defined once in the format's
# package.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.public_bindings(__name__, "async")
def _load_file():
    from pavix.importers._dispatch import import_file_async

    return import_file_async


file = PublicFunction("pavix.stream.async_.file", _load_file)


def _load_pavix():
    from pavix._formats.pavix.importing import import_pavix_async

    return import_pavix_async


pavix = PublicFunction("pavix.stream.async_.pavix", _load_pavix)


def _load_pavix_json():
    from pavix._formats.pavix.importing import import_pavix_json_async

    return import_pavix_json_async


pavix_json = PublicFunction("pavix.stream.async_.pavix_json", _load_pavix_json)


def _load_xliff():
    from pavix._formats.xliff.importing import import_xliff_async

    return import_xliff_async


xliff = PublicFunction("pavix.stream.async_.xliff", _load_xliff)


def _load_tmx():
    from pavix._formats.tmx.importing import import_tmx_async

    return import_tmx_async


tmx = PublicFunction("pavix.stream.async_.tmx", _load_tmx)


def _load_po():
    from pavix._formats.po.importing import import_po_async

    return import_po_async


po = PublicFunction("pavix.stream.async_.po", _load_po)


def _load_csv():
    from pavix._formats.csv.importing import import_csv_async

    return import_csv_async


csv = PublicFunction("pavix.stream.async_.csv", _load_csv)


def _load_xlsx():
    from pavix._formats.xlsx.importing import import_xlsx_async

    return import_xlsx_async


xlsx = PublicFunction("pavix.stream.async_.xlsx", _load_xlsx)


def _load_html():
    from pavix._formats.html.importing import import_html_async

    return import_html_async


html = PublicFunction("pavix.stream.async_.html", _load_html)


def _load_idml():
    from pavix._formats.idml.importing import import_idml_async

    return import_idml_async


idml = PublicFunction("pavix.stream.async_.idml", _load_idml)


def _load_json_i18n():
    from pavix._formats.json_i18n.importing import import_json_i18n_async

    return import_json_i18n_async


json_i18n = PublicFunction("pavix.stream.async_.json_i18n", _load_json_i18n)


def _load_docx():
    from pavix._formats.docx.importing import import_docx_async

    return import_docx_async


docx = PublicFunction("pavix.stream.async_.docx", _load_docx)


def _load_pptx():
    from pavix._formats.pptx.importing import import_pptx_async

    return import_pptx_async


pptx = PublicFunction("pavix.stream.async_.pptx", _load_pptx)

# End of the functions made from the rows.
