# Written from pavix/parse/write/async_.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, BinaryIO, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.office.options import OfficeExportOptions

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

Structure: TypeAlias = BaseStructure | StreamingStructure
_Path: TypeAlias = str | PathLike[str]

async def csv(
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
    column_order: tuple = ...,
    resolve_placeholders: bool = True,
) -> Any: ...
async def docx(
    document: Structure,
    filepath: _Path,
    source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
async def html(
    document: Structure,
    filepath: _Path,
    source_html: str | PathLike[str] | None = None,
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
async def idml(
    document: Structure, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
) -> Any: ...
async def json(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any: ...
async def json_i18n(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any: ...
async def pavix(
    document: Structure, filepath: _Path, *, resolve_placeholders: bool = True
) -> Any: ...
async def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any: ...
async def pptx(
    document: Structure,
    filepath: _Path,
    source_pptx: str | PathLike[str] | bytes | BinaryIO | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
async def tmx(
    document: Structure, filepath: _Path, *, resolve_placeholders: bool = True
) -> Any: ...
async def xliff(
    document: Structure,
    filepath: _Path,
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any: ...
async def xlsx(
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
    column_order: tuple = ...,
    resolve_placeholders: bool = True,
) -> Any: ...
