"""Awaitable twins of the write functions: the call checks the arguments, the first run of
the awaitable loads the exporter package and awaits the exporter's asynchronous function."""

import os
from typing import Any

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._awaitables import coroutine_function, deferred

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
    return deferred(_EXPORTERS, "export_csv_async", locals())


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
    return deferred(_EXPORTERS, "export_xlsx_async", locals())


@coroutine_function
def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    return deferred(_EXPORTERS, "export_tmx_async", locals())


@coroutine_function
def xliff(
    document: Structure,
    filepath: _Path,
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_xliff_async", locals())


@coroutine_function
def html(
    document: Structure,
    filepath: _Path,
    source_html: _Path | None = None,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_html_async", locals())


@coroutine_function
def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    return deferred(_EXPORTERS, "export_po_async", locals())


@coroutine_function
def json(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any:
    return deferred(_EXPORTERS, "export_json_i18n_async", locals())


@coroutine_function
def json_i18n(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any:
    return deferred(_EXPORTERS, "export_json_i18n_async", locals())


@coroutine_function
def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    return deferred(_EXPORTERS, "export_pavix_async", locals())


@coroutine_function
def idml(
    document: Structure, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
) -> Any:
    return deferred(_EXPORTERS, "export_idml_async", locals())


@coroutine_function
def docx(
    document: Structure,
    filepath: _Path,
    source_docx: Any = None,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_docx_async", locals(), office=True)


@coroutine_function
def pptx(
    document: Structure,
    filepath: _Path,
    source_pptx: Any = None,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_EXPORTERS, "export_pptx_async", locals(), office=True)
