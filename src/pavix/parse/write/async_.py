"""Awaitable twins of the write functions: the call checks the arguments, the first run of
the awaitable loads the exporter package and awaits the exporter's asynchronous function."""

import os
from typing import Any

from pavix import _operations
from pavix._coroutines.coroutine_function import coroutine_function
from pavix._formats._shared.writing_checks import checkers as _checkers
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
# The checks of each row's arguments, named "write.async_.<name>" in a refusal.
_checks = _checkers("write.async_.", _operations.WRITERS)


# One function per row of pavix._operations.WRITERS.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.checked_writers(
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
    _checks.csv(
        document,
        filepath,
        header_style,
        write_header,
        source_column_name,
        target_column_name,
        include_id,
        include_status,
        include_comment,
        include_target,
        column_order,
        resolve_placeholders,
    )
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats._shared.tabular import export_options
    from pavix._formats.csv.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        options=export_options(
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
        ),
        resolve_placeholders=resolve_placeholders,
    )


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
    _checks.xlsx(
        document,
        filepath,
        header_style,
        write_header,
        source_column_name,
        target_column_name,
        include_id,
        include_status,
        include_comment,
        include_target,
        column_order,
        resolve_placeholders,
    )
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats._shared.tabular import export_options
    from pavix._formats.xlsx.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        options=export_options(
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
        ),
        resolve_placeholders=resolve_placeholders,
    )


@coroutine_function
def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    _checks.tmx(document, filepath, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.tmx.writer import _export

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


@coroutine_function
def xliff(
    document: Structure,
    filepath: _Path,
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.xliff(document, filepath, group_by_resource, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.xliff.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
    )


@coroutine_function
def html(
    document: Structure,
    filepath: _Path,
    source_html: _Path | None = None,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.html(document, filepath, source_html, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.html.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        source_html=source_html,
        resolve_placeholders=resolve_placeholders,
    )


@coroutine_function
def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    _checks.po(document, filepath, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.po.writer import _export

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


@coroutine_function
def json(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any:
    _checks.json(document, filepath, nested, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.json_i18n.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
    )


@coroutine_function
def json_i18n(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any:
    _checks.json_i18n(document, filepath, nested, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.json_i18n.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
    )


@coroutine_function
def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
    _checks.pavix(document, filepath, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.pavix.writer import _export

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


@coroutine_function
def idml(
    document: Structure, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
) -> Any:
    _checks.idml(document, filepath, source_idml, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.idml.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        source_idml=source_idml,
        resolve_placeholders=resolve_placeholders,
    )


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
    _checks.docx(document, filepath, source_docx, target_locale, options, resolve_placeholders)
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async

    return _reinsert_unchecked_async(
        document=document,
        output=filepath,
        file_format="docx",
        source=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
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
    _checks.pptx(document, filepath, source_pptx, target_locale, options, resolve_placeholders)
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async

    return _reinsert_unchecked_async(
        document=document,
        output=filepath,
        file_format="pptx",
        source=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
