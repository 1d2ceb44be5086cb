"""Awaitable twins of the write functions: the call checks the arguments, the first run of
the awaitable loads the exporter package and awaits the exporter's asynchronous function."""

import os
from typing import Any

from pavix._writing.awaitables import (
    coroutine_function,
    deferred,
)
from pavix.data.structure import BaseStructure, StreamingStructure

# Read by scripts/generate_operations.py, which writes the Office rows' annotations.
from pavix.parse.write._office_types import ANNOTATIONS as _OFFICE_ANNOTATIONS  # noqa: F401
from pavix.parse.write._office_types import (
    OfficeExportOptions,
    OfficeSource,
)

__all__ = [
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "tmx",
    "xliff",
    "xlsx",
]

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]
_EXPORTERS = "pavix.exporters"


# One function per row of pavix._operations.WRITERS.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.writer_functions(
#     _operations.WRITERS, awaitable=True, office_annotations=_OFFICE_ANNOTATIONS
# )
@coroutine_function
def csv(
    document: Structure,
    filepath: _Path,
    *,
    header_style: str = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: tuple = (),
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_csv_async", locals(), call="write.async_.csv")


@coroutine_function
def xlsx(
    document: Structure,
    filepath: _Path,
    *,
    header_style: str = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: tuple = (),
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_xlsx_async", locals(), call="write.async_.xlsx")


@coroutine_function
def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    return deferred(_EXPORTERS, "export_tmx_async", locals(), call="write.async_.tmx")


@coroutine_function
def xliff(
    document: Structure,
    filepath: _Path,
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_xliff_async", locals(), call="write.async_.xliff")


@coroutine_function
def html(
    document: Structure,
    filepath: _Path,
    source_html: _Path | None = None,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_html_async", locals(), call="write.async_.html")


@coroutine_function
def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    return deferred(_EXPORTERS, "export_po_async", locals(), call="write.async_.po")


@coroutine_function
def json(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any:
    return deferred(_EXPORTERS, "export_json_i18n_async", locals(), call="write.async_.json")


@coroutine_function
def json_i18n(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any:
    return deferred(_EXPORTERS, "export_json_i18n_async", locals(), call="write.async_.json_i18n")


@coroutine_function
def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    return deferred(_EXPORTERS, "export_pavix_async", locals(), call="write.async_.pavix")


@coroutine_function
def idml(
    document: Structure, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
) -> Any:
    return deferred(_EXPORTERS, "export_idml_async", locals(), call="write.async_.idml")


@coroutine_function
def docx(
    document: Structure,
    filepath: _Path,
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(
        _EXPORTERS, "export_docx_async", locals(), office=True, call="write.async_.docx"
    )


@coroutine_function
def pptx(
    document: Structure,
    filepath: _Path,
    source_pptx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(
        _EXPORTERS, "export_pptx_async", locals(), office=True, call="write.async_.pptx"
    )


# End of the functions made from the rows.
