"""Regeneration: a copy of an original file with the document's translations put in.

One function per format and an awaitable twin of each, made from the format's row of
``pavix._operations.REGENERATORS``; every one checks its arguments and hands them unchanged
to the regenerator of ``pavix.exporters.regen``, loaded at first use.
"""

import importlib
import os
from typing import Any

from pavix._writing.arguments import checked_call as _checked_call
from pavix._writing.awaitables import (
    coroutine_function,
    deferred,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._office_types import OfficeExportOptions, OfficeExportResult

__all__ = [
    "csv",
    "csv_async",
    "docx",
    "docx_async",
    "html",
    "html_async",
    "idml",
    "idml_async",
    "json",
    "json_async",
    "json_i18n",
    "json_i18n_async",
    "po",
    "po_async",
    "pptx",
    "pptx_async",
    "tmx",
    "tmx_async",
    "xliff",
    "xliff_async",
    "xlsx",
    "xlsx_async",
]

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]
_REGEN = "pavix.exporters.regen"


def _call(name: str, arguments: dict[str, Any], call: str | None = None) -> Any:
    positional, keywords = _checked_call(arguments, call)
    return getattr(importlib.import_module(_REGEN), name)(*positional, **keywords)


# One blocking and one awaitable forwarder per row of pavix._operations.REGENERATORS, and the
# second names of REGENERATOR_ALIASES.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.regeneration_forwarders(_operations.REGENERATORS, _operations.REGENERATOR_ALIASES)
def po(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_po", locals(), "write.regen.po")


@coroutine_function
def po_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_po_async", locals(), call="write.regen.po_async")


def xliff(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_xliff", locals(), "write.regen.xliff")


@coroutine_function
def xliff_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_xliff_async", locals(), call="write.regen.xliff_async")


def tmx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_tmx", locals(), "write.regen.tmx")


@coroutine_function
def tmx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_tmx_async", locals(), call="write.regen.tmx_async")


def csv(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_csv", locals(), "write.regen.csv")


@coroutine_function
def csv_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_csv_async", locals(), call="write.regen.csv_async")


def json_i18n(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_json_i18n", locals(), "write.regen.json_i18n")


@coroutine_function
def json_i18n_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_json_i18n_async", locals(), call="write.regen.json_i18n_async")


def xlsx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_xlsx", locals(), "write.regen.xlsx")


@coroutine_function
def xlsx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_xlsx_async", locals(), call="write.regen.xlsx_async")


def html(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_html", locals(), "write.regen.html")


@coroutine_function
def html_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_html_async", locals(), call="write.regen.html_async")


def idml(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_idml", locals(), "write.regen.idml")


@coroutine_function
def idml_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_idml_async", locals(), call="write.regen.idml_async")


def docx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    return _call("regen_docx", locals(), "write.regen.docx")


@coroutine_function
def docx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(
        _REGEN, "regen_docx_async", locals(), office=True, call="write.regen.docx_async"
    )


def pptx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    return _call("regen_pptx", locals(), "write.regen.pptx")


@coroutine_function
def pptx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(
        _REGEN, "regen_pptx_async", locals(), office=True, call="write.regen.pptx_async"
    )


def json(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    """A second name of ``json_i18n``."""
    _call("regen_json_i18n", locals(), "write.regen.json")


@coroutine_function
def json_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_json_i18n_async", locals(), call="write.regen.json_async")


# End of the functions made from the rows.
