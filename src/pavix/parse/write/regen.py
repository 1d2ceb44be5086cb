"""Regeneration: a copy of an original file with the document's translations put in.

One function per format and an awaitable twin of each, made from the format's row of
``pavix._operations.REGENERATORS``; every one checks its arguments and hands them unchanged
to the regenerator of ``pavix.exporters.regen``, loaded at first use.
"""

import os
from typing import Any

from pavix import _operations
from pavix._coroutines.coroutine_function import coroutine_function
from pavix._formats._shared.writing_checks import checkers as _checkers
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
_TWINS = {row["name"] + "_async": row["name"] for row in _operations.REGENERATORS}
_ALIASES = {alias: row for alias, row, _doc in _operations.REGENERATOR_ALIASES}
# The checks of each function's arguments, named "write.regen.<name>" in a refusal.
_checks = _checkers(
    "write.regen.",
    _operations.REGENERATORS,
    named={**_TWINS, **_ALIASES, **{alias + "_async": row for alias, row in _ALIASES.items()}},
)


# One blocking and one awaitable forwarder per row of pavix._operations.REGENERATORS, and the
# second names of REGENERATOR_ALIASES.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.checked_regenerations(_operations.REGENERATORS, _operations.REGENERATOR_ALIASES)
def po(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _checks.po(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.po.regen import _regen_po

    refuse_output_over_original(
        "regen_po", original_filepath=original_filepath, output_path=output_path
    )
    _regen_po(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@coroutine_function
def po_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.po_async(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.po.regen import _regen_po

    refuse_output_over_original(
        "regen_po", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_po,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


def xliff(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _checks.xliff(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.xliff.regen import _regen_xliff

    refuse_output_over_original(
        "regen_xliff", original_filepath=original_filepath, output_path=output_path
    )
    _regen_xliff(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@coroutine_function
def xliff_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.xliff_async(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.xliff.regen import _regen_xliff

    refuse_output_over_original(
        "regen_xliff", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_xliff,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


def tmx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _checks.tmx(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.tmx.regen import _regen_tmx

    refuse_output_over_original(
        "regen_tmx", original_filepath=original_filepath, output_path=output_path
    )
    _regen_tmx(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@coroutine_function
def tmx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.tmx_async(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.tmx.regen import _regen_tmx

    refuse_output_over_original(
        "regen_tmx", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_tmx,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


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
    _checks.csv(
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.csv.regen import _regen_csv

    refuse_output_over_original(
        "regen_csv", original_filepath=original_filepath, output_path=output_path
    )
    _regen_csv(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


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
    _checks.csv_async(
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.csv.regen import _regen_csv

    refuse_output_over_original(
        "regen_csv", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_csv,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
    )


def json_i18n(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    _checks.json_i18n(
        document, original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    _regen_json_i18n(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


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
    _checks.json_i18n_async(
        document, original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_json_i18n,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
    )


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
    (
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    ) = _checks.xlsx(
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.xlsx.regen import _regen_xlsx

    refuse_output_over_original(
        "regen_xlsx", original_filepath=original_filepath, output_path=output_path
    )
    _regen_xlsx(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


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
    (
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    ) = _checks.xlsx_async(
        document,
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.xlsx.regen import _regen_xlsx

    refuse_output_over_original(
        "regen_xlsx", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_xlsx,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
    )


def html(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _checks.html(document, original_filepath, output_path, resolve_placeholders)
    from pavix._formats.html.writer import _export

    _export(
        document=document,
        filepath=output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@coroutine_function
def html_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.html_async(document, original_filepath, output_path, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.html.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


def idml(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _checks.idml(document, original_filepath, output_path, resolve_placeholders)
    from pavix._formats.idml.writer import _export

    _export(
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@coroutine_function
def idml_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.idml_async(document, original_filepath, output_path, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.idml.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


def docx(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    _checks.docx(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.office.backend import _BACKEND
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _BACKEND.reinsert_unchecked(
        document=document,
        output=output_path,
        file_format="docx",
        source_document=original_filepath,
        target_locale=target_locale,
        options=None,
        resolve_placeholders=resolve_placeholders,
        _refuse_unplaced=_unplaced_refusal("DOCX", original_filepath),
    )


@coroutine_function
def docx_async(
    document: Structure,
    original_filepath: _Path,
    output_path: _Path,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.docx_async(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _reinsert_unchecked_async(
        document=document,
        output=output_path,
        file_format="docx",
        source=original_filepath,
        target_locale=target_locale,
        options=None,
        resolve_placeholders=resolve_placeholders,
        refuse_unplaced=_unplaced_refusal("DOCX", original_filepath),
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
    _checks.pptx(
        document, original_filepath, output_path, target_locale, options, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _BACKEND
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _BACKEND.reinsert_unchecked(
        document=document,
        output=output_path,
        file_format="pptx",
        source_document=original_filepath,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
        _refuse_unplaced=_unplaced_refusal("PPTX", original_filepath),
    )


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
    _checks.pptx_async(
        document, original_filepath, output_path, target_locale, options, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _reinsert_unchecked_async(
        document=document,
        output=output_path,
        file_format="pptx",
        source=original_filepath,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
        refuse_unplaced=_unplaced_refusal("PPTX", original_filepath),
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
    _checks.json(
        document, original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    _regen_json_i18n(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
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
    _checks.json_async(
        document, original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_json_i18n,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
