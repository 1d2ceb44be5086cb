"""The asynchronous twin of ``pavix.parse`` for callers that run an event loop.

Each format function returns at once the import pipeline's asynchronous iterator over the
file's (unit id, ``Data``) pairs, read on a worker thread while the caller iterates; it is an
ordinary function, not awaitable. ``to_dict`` is awaitable and resolves to a list of rows.
"""

import os

from pavix import _api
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
    ("to_dict", __name__, "_collect_rows", _api.row_keywords(), True),
]
# Each function checks its arguments through ``_checks`` by its row, then calls the function
# doing the work by name.
_checks = _api.checkers(_ROWS)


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
    strings: str = StringMode.SANITIZED,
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
# made.public_bindings(
#     __name__, [row["name"] for row in _operations.READERS if "async" in row["forms"]], "async"
# )
file = PublicFunction("pavix.parse.async_.file", "pavix.importers._dispatch:import_file_async")

pavix = PublicFunction(
    "pavix.parse.async_.pavix", "pavix._formats.pavix.importing:import_pavix_async"
)

pavix_json = PublicFunction(
    "pavix.parse.async_.pavix_json", "pavix._formats.pavix.importing:import_pavix_json_async"
)

xliff = PublicFunction(
    "pavix.parse.async_.xliff", "pavix._formats.xliff.importing:import_xliff_async"
)

tmx = PublicFunction("pavix.parse.async_.tmx", "pavix._formats.tmx.importing:import_tmx_async")

po = PublicFunction("pavix.parse.async_.po", "pavix._formats.po.importing:import_po_async")

csv = PublicFunction("pavix.parse.async_.csv", "pavix._formats.csv.importing:import_csv_async")

xlsx = PublicFunction("pavix.parse.async_.xlsx", "pavix._formats.xlsx.importing:import_xlsx_async")

html = PublicFunction("pavix.parse.async_.html", "pavix._formats.html.importing:import_html_async")

idml = PublicFunction("pavix.parse.async_.idml", "pavix._formats.idml.importing:import_idml_async")

json_i18n = PublicFunction(
    "pavix.parse.async_.json_i18n", "pavix._formats.json_i18n.importing:import_json_i18n_async"
)

docx = PublicFunction("pavix.parse.async_.docx", "pavix._formats.docx.importing:import_docx_async")

pptx = PublicFunction("pavix.parse.async_.pptx", "pavix._formats.pptx.importing:import_pptx_async")

# End of the functions made from the rows.
