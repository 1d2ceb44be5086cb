"""Regeneration: a copy of an original file with the document's translations put in.

One function per format and an awaitable twin of each; every one checks its arguments and
hands them unchanged to the regenerator of ``pavix.exporters.regen``, loaded at first use.
"""

import importlib
import os
from typing import Any

from pavix.data._dispatchers import checked_call as _checked_call
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._awaitables import coroutine_function, deferred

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


def _call(name: str, arguments: dict[str, Any]) -> Any:
    positional, keywords = _checked_call(arguments)
    return getattr(importlib.import_module(_REGEN), name)(*positional, **keywords)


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
    _call("regen_csv", locals())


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
    return deferred(_REGEN, "regen_csv_async", locals())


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
    _call("regen_xlsx", locals())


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
    return deferred(_REGEN, "regen_xlsx_async", locals())


def xliff(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_xliff", locals())


@coroutine_function
def xliff_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_xliff_async", locals())


def tmx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_tmx", locals())


@coroutine_function
def tmx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_tmx_async", locals())


def po(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_po", locals())


@coroutine_function
def po_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_po_async", locals())


def json_i18n(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_json_i18n", locals())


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
    return deferred(_REGEN, "regen_json_i18n_async", locals())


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
    json_i18n(
        document,
        original_filepath,
        output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
    )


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
    return json_i18n_async(
        document,
        original_filepath,
        output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
    )


def html(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_html", locals())


@coroutine_function
def html_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_html_async", locals())


def idml(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _call("regen_idml", locals())


@coroutine_function
def idml_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_idml_async", locals())


def docx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return _call("regen_docx", locals())


@coroutine_function
def docx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_docx_async", locals(), office=True)


def pptx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    return _call("regen_pptx", locals())


@coroutine_function
def pptx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    return deferred(_REGEN, "regen_pptx_async", locals(), office=True)
