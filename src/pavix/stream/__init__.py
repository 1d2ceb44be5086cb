"""Opening a file as a streaming document: metadata at once, units as they are iterated.

One function per input format opens the file as the stream function of the same format in
``pavix.importers`` does: it checks each argument once, then calls by name the format's
streaming function, which checks nothing again (its module is loaded on the first call).
``to_dict`` reads a file into a lazy iterator of flat rows and ``write_jsonl`` writes its
units as a JSONL unit stream.
"""

from __future__ import annotations

import os

from pavix import _checking, _operation_records
from pavix._checking import (
    ANY,
    PATH,
    positional,
)
from pavix._formats.tmx.modes import TmxParseMode as TmxParseMode
from pavix._lazy_face import lazy_face
from pavix._public_function import PublicFunction
from pavix._reading.file_rows import rows
from pavix._reading.modes import PoImportMode as PoImportMode
from pavix._reading.projection import ProjectionOptions
from pavix._types.content import TagSyntax as TagSyntax
from pavix._types.content import UnsupportedTagPolicy as UnsupportedTagPolicy
from pavix.data.interchange_types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.data.interchange_types import DictField as DictField
from pavix.data.interchange_types import StringMode as StringMode
from pavix.data.interchange_types import TranslationRow as TranslationRow

# Lazy: the twin needs the event loop, the JSONL context the writer.
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "PavixJsonContext": "pavix._formats.jsonl.writer:PavixJsonContext",
        "async_": "pavix.stream.async_",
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

_TAIL = _operation_records.PROJECTION_TAIL


def _write_jsonl(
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
    """Writes the units of ``filepath`` as JSONL to ``output`` (a file with a suffix, or a
    directory that gets "<input stem>.jsonl") on an event loop of its own; returns the path."""
    # The event loop and the writer (which loads the import pipeline) are imported by the
    # first call: importing this module loads neither.
    from pavix._coroutines.own_loop import run_on_own_loop
    from pavix._formats.jsonl.writer import _write_checked_by_caller

    projection = ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return run_on_own_loop(_write_checked_by_caller(filepath, output, context, projection))


def _rows(filepath, source_language, target_language, domain, options):
    """A lazy iterator of the flat rows of the file's units; the fields and the string mode
    are checked at the call, the file is opened at the first row."""
    return rows(filepath, source_language, target_language, domain, options)


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = [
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
    ),
    ("to_dict", __name__, "_rows", _operation_records.ROWS_OF_FILE),
]
# Each function checks its arguments through ``_checks`` by its row, then calls the function
# doing the work by name.
_checks = _checking.checkers(_ROWS, "stream.")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=made.unchecked_functions(_ROWS))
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
    'Writes the units of ``filepath`` as JSONL to ``output`` (a file with a suffix, or a\ndirectory that gets "<input stem>.jsonl") on an event loop of its own; returns the path.'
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
    "A lazy iterator of the flat rows of the file's units; the fields and the string mode\nare checked at the call, the file is opened at the first row."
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


# The public names of reading a format are its stream form itself, defined once in the format's
# package.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.public_bindings(__name__, "stream")
def _load_file():
    from pavix.importers._dispatch import stream_file

    return stream_file


file = PublicFunction("pavix.stream.file", _load_file)


def _load_pavix():
    from pavix._formats.pavix.importing import stream_pavix

    return stream_pavix


pavix = PublicFunction("pavix.stream.pavix", _load_pavix)


def _load_pavix_json():
    from pavix._formats.pavix.importing import stream_pavix_json

    return stream_pavix_json


pavix_json = PublicFunction("pavix.stream.pavix_json", _load_pavix_json)


def _load_xliff():
    from pavix._formats.xliff.importing import stream_xliff

    return stream_xliff


xliff = PublicFunction("pavix.stream.xliff", _load_xliff)


def _load_tmx():
    from pavix._formats.tmx.importing import stream_tmx

    return stream_tmx


tmx = PublicFunction("pavix.stream.tmx", _load_tmx)


def _load_tmx_parallel():
    from pavix._formats.tmx.importing import stream_tmx_parallel

    return stream_tmx_parallel


tmx_parallel = PublicFunction("pavix.stream.tmx_parallel", _load_tmx_parallel)


def _load_po():
    from pavix._formats.po.importing import stream_po

    return stream_po


po = PublicFunction("pavix.stream.po", _load_po)


def _load_csv():
    from pavix._formats.csv.importing import stream_csv

    return stream_csv


csv = PublicFunction("pavix.stream.csv", _load_csv)


def _load_xlsx():
    from pavix._formats.xlsx.importing import stream_xlsx

    return stream_xlsx


xlsx = PublicFunction("pavix.stream.xlsx", _load_xlsx)


def _load_html():
    from pavix._formats.html.importing import stream_html

    return stream_html


html = PublicFunction("pavix.stream.html", _load_html)


def _load_idml():
    from pavix._formats.idml.importing import stream_idml

    return stream_idml


idml = PublicFunction("pavix.stream.idml", _load_idml)


def _load_json_i18n():
    from pavix._formats.json_i18n.importing import stream_json_i18n

    return stream_json_i18n


json_i18n = PublicFunction("pavix.stream.json_i18n", _load_json_i18n)


def _load_docx():
    from pavix._formats.docx.importing import stream_docx

    return stream_docx


docx = PublicFunction("pavix.stream.docx", _load_docx)


def _load_pptx():
    from pavix._formats.pptx.importing import stream_pptx

    return stream_pptx


pptx = PublicFunction("pavix.stream.pptx", _load_pptx)

# End of the functions made from the rows.
