"""Every format's writing and regeneration functions by their public names, and the writing
body of each file suffix ``Pavix.output`` writes.

A write or regeneration operation is defined once, in its format's package; the public paths
that name it (``pavix.parse.write`` and its ``async_`` and ``regen``, a document's ``export``
and ``regen``) bind the function this module finds for the name, importing the format's module
only then: loading this module, or a public path, loads no writer. Written from the rows of
``pavix._operations``.
"""

from __future__ import annotations

import functools
from types import MethodType

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Callable
    from pathlib import Path
    from typing import Any


def bound_to(
    function: Callable, document: Any, *, native_first: bool = False, called_as: str = ""
) -> Any:
    """``function`` bound to ``document`` as a document's ``export`` and ``regen`` methods
    are: with ``native_first``, run with the native writer offered the document first; with
    ``called_as`` ("document.export.po"), called as that public path, which a refusal names."""
    if native_first:
        function = _native_first(function)
    if called_as:
        function = _called_as(called_as, function)
    return MethodType(function, document)


@functools.cache
def _called_as(path: str, function: Callable) -> Callable:
    from pavix._public_function import PublicFunction  # lazy: only a document's methods need it

    # "document" stands where a module would: the method is read from the caller's document.
    return PublicFunction.of(path, function, path.partition(".")[2])


@functools.cache
def _native_first(function: Callable) -> Callable:
    from pavix._reading.native_gateway import NATIVE_FIRST  # lazy: it loads the native reader

    @functools.wraps(function)
    def offering_native_first(*arguments: Any, **named: Any) -> Any:
        token = NATIVE_FIRST.set(True)
        try:
            return function(*arguments, **named)
        finally:
            NATIVE_FIRST.reset(token)

    return offering_native_first


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.output_lookups()
def export_function(name: str, awaitable: bool = False) -> Any:
    """The write function ``name`` (its awaitable twin with ``awaitable``), or None."""
    match name:
        case "csv":
            from pavix._formats.csv.writer import export_csv, export_csv_async

            return export_csv_async if awaitable else export_csv
        case "xlsx":
            from pavix._formats.xlsx.writer import export_xlsx, export_xlsx_async

            return export_xlsx_async if awaitable else export_xlsx
        case "tmx":
            from pavix._formats.tmx.writer import export_tmx, export_tmx_async

            return export_tmx_async if awaitable else export_tmx
        case "xliff":
            from pavix._formats.xliff.writer import export_xliff, export_xliff_async

            return export_xliff_async if awaitable else export_xliff
        case "html":
            from pavix._formats.html.writer import export_html, export_html_async

            return export_html_async if awaitable else export_html
        case "po":
            from pavix._formats.po.writer import export_po, export_po_async

            return export_po_async if awaitable else export_po
        case "json" | "json_i18n":
            from pavix._formats.json_i18n.writer import export_json_i18n, export_json_i18n_async

            return export_json_i18n_async if awaitable else export_json_i18n
        case "pavix":
            from pavix._formats.pavix.writer import export_pavix, export_pavix_async

            return export_pavix_async if awaitable else export_pavix
        case "idml":
            from pavix._formats.idml.writer import export_idml, export_idml_async

            return export_idml_async if awaitable else export_idml
        case "docx":
            from pavix._formats.docx.writer import export_docx, export_docx_async

            return export_docx_async if awaitable else export_docx
        case "pptx":
            from pavix._formats.pptx.writer import export_pptx, export_pptx_async

            return export_pptx_async if awaitable else export_pptx
    return None


def regen_function(name: str) -> Any:
    """The regeneration ``name`` (its awaitable twin: the name with "_async"), or None."""
    match name:
        case "po":
            from pavix._formats.po.regen import regen_po

            return regen_po
        case "po_async":
            from pavix._formats.po.regen import regen_po_async

            return regen_po_async
        case "xliff":
            from pavix._formats.xliff.regen import regen_xliff

            return regen_xliff
        case "xliff_async":
            from pavix._formats.xliff.regen import regen_xliff_async

            return regen_xliff_async
        case "tmx":
            from pavix._formats.tmx.regen import regen_tmx

            return regen_tmx
        case "tmx_async":
            from pavix._formats.tmx.regen import regen_tmx_async

            return regen_tmx_async
        case "csv":
            from pavix._formats.csv.regen import regen_csv

            return regen_csv
        case "csv_async":
            from pavix._formats.csv.regen import regen_csv_async

            return regen_csv_async
        case "json_i18n" | "json":
            from pavix._formats.json_i18n.regen import regen_json_i18n

            return regen_json_i18n
        case "json_i18n_async" | "json_async":
            from pavix._formats.json_i18n.regen import regen_json_i18n_async

            return regen_json_i18n_async
        case "xlsx":
            from pavix._formats.xlsx.regen import regen_xlsx

            return regen_xlsx
        case "xlsx_async":
            from pavix._formats.xlsx.regen import regen_xlsx_async

            return regen_xlsx_async
        case "html":
            from pavix._formats.html.regen import regen_html

            return regen_html
        case "html_async":
            from pavix._formats.html.regen import regen_html_async

            return regen_html_async
        case "idml":
            from pavix._formats.idml.regen import regen_idml

            return regen_idml
        case "idml_async":
            from pavix._formats.idml.regen import regen_idml_async

            return regen_idml_async
        case "docx":
            from pavix._formats.docx.regen import regen_docx

            return regen_docx
        case "docx_async":
            from pavix._formats.docx.regen import regen_docx_async

            return regen_docx_async
        case "pptx":
            from pavix._formats.pptx.regen import regen_pptx

            return regen_pptx
        case "pptx_async":
            from pavix._formats.pptx.regen import regen_pptx_async

            return regen_pptx_async
    return None


# End of the functions made from the rows.


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.output_writers()
def write_by_suffix(
    document: Any,
    path: Path,
    suffix: str,
    resolve_placeholders: bool,
    source_of: Callable[[str, bool], Any],
) -> None:
    """Writes ``document`` to ``path`` by the writer row of ``suffix``, the
    arguments checked by the caller: its source document (the row's
    ``source_<format>``) as ``source_of(name, required)`` gives it, every other
    argument at the row's default; an output that is a file the document was
    read from while that source is another file is refused first."""
    match suffix:
        case ".csv":
            from pavix._formats._shared.tabular import export_options
            from pavix._formats.csv.writer import _export

            _export(
                document=document,
                filepath=path,
                resolve_placeholders=resolve_placeholders,
                options=export_options(
                    header_style="generic",
                    write_header=True,
                    source_column_name="",
                    target_column_name="",
                    include_id=True,
                    include_status=True,
                    include_comment=True,
                    include_target=True,
                    column_order=(),
                ),
                cancellation=None,
            )
        case ".xlsx":
            from pavix._formats._shared.tabular import export_options
            from pavix._formats.xlsx.writer import _export

            _export(
                document=document,
                filepath=path,
                resolve_placeholders=resolve_placeholders,
                options=export_options(
                    header_style="generic",
                    write_header=True,
                    source_column_name="",
                    target_column_name="",
                    include_id=True,
                    include_status=True,
                    include_comment=True,
                    include_target=True,
                    column_order=(),
                ),
                cancellation=None,
            )
        case ".tmx":
            from pavix._formats.tmx.writer import _export

            _export(
                document=document,
                filepath=path,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".xlf" | ".xliff":
            from pavix._formats.xliff.writer import _export

            _export(
                document=document,
                filepath=path,
                group_by_resource=False,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".html" | ".htm":
            source_html = source_of("source_html", False)
            from pavix._output.output_guard import refuse_suffix_output_over_read_file

            refuse_suffix_output_over_read_file(document, path, "source_html", source_html)
            from pavix._formats.html.writer import _export

            _export(
                document=document,
                filepath=path,
                source_html=source_html,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".po" | ".pot":
            from pavix._formats.po.writer import _export

            _export(
                document=document,
                filepath=path,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".json":
            from pavix._formats.json_i18n.writer import _export

            _export(
                document=document,
                filepath=path,
                nested=True,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".pavix":
            from pavix._formats.pavix.writer import _export

            _export(
                document=document,
                filepath=path,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".idml":
            source_idml = source_of("source_idml", True)
            from pavix._output.output_guard import refuse_suffix_output_over_read_file

            refuse_suffix_output_over_read_file(document, path, "source_idml", source_idml)
            from pavix._formats.idml.writer import _export

            _export(
                document=document,
                filepath=path,
                source_idml=source_idml,
                resolve_placeholders=resolve_placeholders,
                cancellation=None,
            )
        case ".docx":
            source_docx = source_of("source_docx", False)
            from pavix._output.output_guard import refuse_suffix_output_over_read_file

            refuse_suffix_output_over_read_file(document, path, "source_docx", source_docx)
            from pavix._formats._shared.office.backend import _BACKEND

            _BACKEND.reinsert_unchecked(
                document=document,
                target_locale=None,
                options=None,
                resolve_placeholders=resolve_placeholders,
                output=path,
                source_document=source_docx,
                file_format="docx",
            )
        case ".pptx":
            source_pptx = source_of("source_pptx", False)
            from pavix._output.output_guard import refuse_suffix_output_over_read_file

            refuse_suffix_output_over_read_file(document, path, "source_pptx", source_pptx)
            from pavix._formats._shared.office.backend import _BACKEND

            _BACKEND.reinsert_unchecked(
                document=document,
                target_locale=None,
                options=None,
                resolve_placeholders=resolve_placeholders,
                output=path,
                source_document=source_pptx,
                file_format="pptx",
            )


# End of the functions made from the rows.
