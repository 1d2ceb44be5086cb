"""The asynchronous twin of ``pavix.parse`` for callers that run an event loop.

Each format function returns at once the import pipeline's asynchronous iterator over the
file's (unit id, ``Data``) pairs, read on a worker thread while the caller iterates; it is an
ordinary function, not awaitable. ``to_dict`` is awaitable and resolves to a list of rows.
"""

import os

from pavix import _checking, _operation_records
from pavix._coroutines.coroutine_function import coroutine_function
from pavix._formats.tmx.modes import TmxParseMode as TmxParseMode
from pavix._public_function import PublicFunction
from pavix._reading.file_rows import row_bridge
from pavix._reading.modes import PoImportMode as PoImportMode
from pavix._reading.projection import ExtractItem as ExtractItem
from pavix.data.structure import Data as Data
from pavix.pavixcore import records as _records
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
    "to_dict",
    "xliff",
    "xlsx",
]


async def _collect_rows(filepath, source_language, target_language, domain, options):
    """Awaits the rows of ``pavix.stream.async_.to_dict`` for the file into a list."""
    collected = []
    rows = row_bridge(filepath, source_language, target_language, domain, options)
    async for row in rows:
        _records.expect(row, dict, "dict")
        collected.append(row)
    return collected


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = [
    ("to_dict", __name__, "_collect_rows", _operation_records.ROWS_OF_FILE, True),
]
# Each function checks its arguments through ``_checks`` by its row, then calls the function
# doing the work by name.
_checks = _checking.checkers(_ROWS, "parse.async_.")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=made.unchecked_functions(_ROWS))
@coroutine_function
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
    """Awaits the rows of ``pavix.stream.async_.to_dict`` for the file into a list."""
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

    return _collect_rows(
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


file = PublicFunction("pavix.parse.async_.file", _load_file)


def _load_pavix():
    from pavix._formats.pavix.importing import import_pavix_async

    return import_pavix_async


pavix = PublicFunction("pavix.parse.async_.pavix", _load_pavix)


def _load_pavix_json():
    from pavix._formats.pavix.importing import import_pavix_json_async

    return import_pavix_json_async


pavix_json = PublicFunction("pavix.parse.async_.pavix_json", _load_pavix_json)


def _load_xliff():
    from pavix._formats.xliff.importing import import_xliff_async

    return import_xliff_async


xliff = PublicFunction("pavix.parse.async_.xliff", _load_xliff)


def _load_tmx():
    from pavix._formats.tmx.importing import import_tmx_async

    return import_tmx_async


tmx = PublicFunction("pavix.parse.async_.tmx", _load_tmx)


def _load_po():
    from pavix._formats.po.importing import import_po_async

    return import_po_async


po = PublicFunction("pavix.parse.async_.po", _load_po)


def _load_csv():
    from pavix._formats.csv.importing import import_csv_async

    return import_csv_async


csv = PublicFunction("pavix.parse.async_.csv", _load_csv)


def _load_xlsx():
    from pavix._formats.xlsx.importing import import_xlsx_async

    return import_xlsx_async


xlsx = PublicFunction("pavix.parse.async_.xlsx", _load_xlsx)


def _load_html():
    from pavix._formats.html.importing import import_html_async

    return import_html_async


html = PublicFunction("pavix.parse.async_.html", _load_html)


def _load_idml():
    from pavix._formats.idml.importing import import_idml_async

    return import_idml_async


idml = PublicFunction("pavix.parse.async_.idml", _load_idml)


def _load_json_i18n():
    from pavix._formats.json_i18n.importing import import_json_i18n_async

    return import_json_i18n_async


json_i18n = PublicFunction("pavix.parse.async_.json_i18n", _load_json_i18n)


def _load_docx():
    from pavix._formats.docx.importing import import_docx_async

    return import_docx_async


docx = PublicFunction("pavix.parse.async_.docx", _load_docx)


def _load_pptx():
    from pavix._formats.pptx.importing import import_pptx_async

    return import_pptx_async


pptx = PublicFunction("pavix.parse.async_.pptx", _load_pptx)

# End of the functions made from the rows.
