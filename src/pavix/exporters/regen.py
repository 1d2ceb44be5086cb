"""Regeneration: a copy of an original file in which each translatable text carries the
document's translation and every other line keeps its bytes.

Each format has a blocking entry and an awaitable twin, both made from the format's row of
``pavix._operations.REGENERATORS``; an entry hands its arguments unchanged to the format's
body. Bodies read translations through ``_UnitProvider``, which projects every unit for
export as it is read, and pick texts with ``_replacement_for_unit``. HTML and IDML originals
are handed to the exporters of those formats, which rewrite a source document they are given;
DOCX and PPTX originals to the Office reinsertion, which refuses a translation the package has
no place for.
"""

from __future__ import annotations

from typing import Any

from pavix import _operations
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function

# Re-exported: the pieces every regeneration body shares, under the path they had.
from pavix._formats._shared.regeneration import _DOCUMENTS as _DOCUMENTS
from pavix._formats._shared.regeneration import TextWriter as TextWriter
from pavix._formats._shared.regeneration import _refuse_unplaced as _refuse_unplaced
from pavix._formats._shared.regeneration import _replacement_for_unit as _replacement_for_unit
from pavix._formats._shared.regeneration import _SourceWatch as _SourceWatch
from pavix._formats._shared.regeneration import _Tally as _Tally
from pavix._formats._shared.regeneration import _UnitProvider as _UnitProvider
from pavix._formats._shared.regeneration import _unplaced_refusal as _unplaced_refusal
from pavix._formats._shared.writing_checks import checkers as _checkers
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "regen_csv",
    "regen_csv_async",
    "regen_docx",
    "regen_docx_async",
    "regen_html",
    "regen_html_async",
    "regen_idml",
    "regen_idml_async",
    "regen_json_i18n",
    "regen_json_i18n_async",
    "regen_po",
    "regen_po_async",
    "regen_pptx",
    "regen_pptx_async",
    "regen_tmx",
    "regen_tmx_async",
    "regen_xliff",
    "regen_xliff_async",
    "regen_xlsx",
    "regen_xlsx_async",
]

Structure = BaseStructure | StreamingStructure
# The checks of each function's arguments, named "exporters.regen_<name>" in a refusal.
_checks = _checkers(
    "exporters.regen_",
    _operations.REGENERATORS,
    named={row["name"] + "_async": row["name"] for row in _operations.REGENERATORS},
)


# regen_po, regen_po_async, ... one pair per row of pavix._operations.REGENERATORS.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.exporter_regenerations(_operations.REGENERATORS)
def regen_po(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_po_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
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


def regen_xliff(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_xliff_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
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


def regen_tmx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_tmx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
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


def regen_csv(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_csv_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


def regen_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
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


def regen_xlsx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_xlsx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


def regen_html(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_html_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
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


def regen_idml(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


@_coroutine_function
def regen_idml_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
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


def regen_docx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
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


@_coroutine_function
def regen_docx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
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


def regen_pptx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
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


@_coroutine_function
def regen_pptx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    options: Any = None,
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


# End of the functions made from the rows.
