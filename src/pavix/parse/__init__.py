"""Reading a file into one whole in-memory document.

One function per input format reads as the import function of the same format in
``pavix.importers`` does: it checks each argument once, before anything is read, then calls
by name the format's reading function, which checks nothing again and whose module is loaded
on the first call. ``file`` detects the format, ``files`` reads several paths in turn and
``to_dict`` reads a file straight into flat rows.
"""

from __future__ import annotations

import os

from pavix import _checking, _operation_records
from pavix._checking import positional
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
from pavix.data.structure import BaseStructure
from pavix.placeholders import PlaceholderSyntax

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Iterable, Sequence

    # Named in the signatures only: this module serves the TMX options when they are first
    # asked for, which loads the readers.
    from pavix.parse import TmxParallelOptions


# Lazy: the twin needs the event loop, the writers every exporter, and the parallel options
# the parallel TMX import.
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "TmxParallelOptions": "pavix._formats.tmx.parallel:TmxParallelOptions",
        "async_": "pavix.parse.async_",
        "write": "pavix.parse.write",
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
_TAIL = _operation_records.PROJECTION_TAIL


def _read_files(
    filepaths: Iterable[str | os.PathLike[str]],
    *,
    include_tags: bool,
    tag_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None,
) -> list[BaseStructure]:
    """Reads each path of ``filepaths`` (any iterable but a single text) with ``file``, in
    order, and returns the list of documents."""
    if not filepaths:
        return []  # nothing to read: the import pipeline stays unloaded
    # Lazy: the import pipeline loads with the first read.
    from pavix.importers._dispatch import _import_file_with

    # The options are checked by the caller: each file is read without checking them again.
    projection = ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    documents = []
    for path in filepaths:
        documents.append(_import_file_with(filepath=path, projection=projection))
    return documents


def _read_rows(filepath, source_language, target_language, domain, options):
    """Reads the rows of ``pavix.stream.to_dict`` for the file into a list."""
    return list(rows(filepath, source_language, target_language, domain, options))


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = [
    (
        "files",
        __name__,
        "_read_files",
        (positional("filepaths", ("path_list", _FILES_MESSAGE, None)), *_TAIL),
    ),
    ("to_dict", __name__, "_read_rows", _operation_records.ROWS_OF_FILE),
]
# Each function checks its arguments through ``_checks`` by its row, then calls the function
# doing the work by name.
_checks = _checking.checkers(_ROWS, "parse.")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=made.unchecked_functions(_ROWS))
def files(
    filepaths: Iterable[str | os.PathLike[str]],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> list[BaseStructure]:
    "Reads each path of ``filepaths`` (any iterable but a single text) with ``file``, in\norder, and returns the list of documents."
    (
        filepaths,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.files(
        filepaths,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _read_files(
        filepaths=filepaths,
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
    """Reads the rows of ``pavix.stream.to_dict`` for the file into a list."""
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

    return _read_rows(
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


# The public names of reading a format, and of reading several target languages of it, are its
# import function itself, defined once in the format's package.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.public_bindings(__name__, "import")
def _load_file():
    from pavix.importers._dispatch import import_file

    return import_file


file = PublicFunction("pavix.parse.file", _load_file)


def _load_pavix():
    from pavix._formats.pavix.importing import import_pavix

    return import_pavix


pavix = PublicFunction("pavix.parse.pavix", _load_pavix)


def _load_pavix_json():
    from pavix._formats.pavix.importing import import_pavix_json

    return import_pavix_json


pavix_json = PublicFunction("pavix.parse.pavix_json", _load_pavix_json)


def _load_xliff():
    from pavix._formats.xliff.importing import import_xliff

    return import_xliff


xliff = PublicFunction("pavix.parse.xliff", _load_xliff)


def _load_tmx():
    from pavix._formats.tmx.importing import import_tmx

    return import_tmx


tmx = PublicFunction("pavix.parse.tmx", _load_tmx)


def _load_tmx_parallel():
    from pavix._formats.tmx.importing import import_tmx_parallel

    return import_tmx_parallel


tmx_parallel = PublicFunction("pavix.parse.tmx_parallel", _load_tmx_parallel)


def _load_po():
    from pavix._formats.po.importing import import_po

    return import_po


po = PublicFunction("pavix.parse.po", _load_po)


def _load_csv():
    from pavix._formats.csv.importing import import_csv

    return import_csv


csv = PublicFunction("pavix.parse.csv", _load_csv)


def _load_xlsx():
    from pavix._formats.xlsx.importing import import_xlsx

    return import_xlsx


xlsx = PublicFunction("pavix.parse.xlsx", _load_xlsx)


def _load_html():
    from pavix._formats.html.importing import import_html

    return import_html


html = PublicFunction("pavix.parse.html", _load_html)


def _load_idml():
    from pavix._formats.idml.importing import import_idml

    return import_idml


idml = PublicFunction("pavix.parse.idml", _load_idml)


def _load_json_i18n():
    from pavix._formats.json_i18n.importing import import_json_i18n

    return import_json_i18n


json_i18n = PublicFunction("pavix.parse.json_i18n", _load_json_i18n)


def _load_docx():
    from pavix._formats.docx.importing import import_docx

    return import_docx


docx = PublicFunction("pavix.parse.docx", _load_docx)


def _load_pptx():
    from pavix._formats.pptx.importing import import_pptx

    return import_pptx


pptx = PublicFunction("pavix.parse.pptx", _load_pptx)


def _load_po_targets():
    from pavix._formats.po.importing import import_po_targets

    return import_po_targets


po_targets = PublicFunction("pavix.parse.po_targets", _load_po_targets)


def _load_csv_targets():
    from pavix._formats.csv.importing import import_csv_targets

    return import_csv_targets


csv_targets = PublicFunction("pavix.parse.csv_targets", _load_csv_targets)


def _load_xlsx_targets():
    from pavix._formats.xlsx.importing import import_xlsx_targets

    return import_xlsx_targets


xlsx_targets = PublicFunction("pavix.parse.xlsx_targets", _load_xlsx_targets)

# End of the functions made from the rows.
