# Written from pavix/parse/write/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import BinaryIO, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.office.models import OfficeExportResult
from pavix.office.options import OfficeExportOptions
from pavix.parse.write import async_ as async_
from pavix.parse.write import regen as regen

__all__ = [
    "async_",
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "regen",
    "tmx",
    "xliff",
    "xlsx",
]

Structure: TypeAlias = BaseStructure | StreamingStructure
_Path: TypeAlias = str | PathLike[str]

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
    column_order: tuple = ...,
    resolve_placeholders: bool = True,
) -> None: ...
def docx(
    document: Structure,
    filepath: _Path,
    source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
def html(
    document: Structure,
    filepath: _Path,
    source_html: str | PathLike[str] | None = None,
    *,
    resolve_placeholders: bool = True,
) -> None: ...
def idml(
    document: Structure, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
) -> None: ...
def json(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> None: ...
def json_i18n(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> None: ...
def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None: ...
def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None: ...
def pptx(
    document: Structure,
    filepath: _Path,
    source_pptx: str | PathLike[str] | bytes | BinaryIO | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None: ...
def xliff(
    document: Structure,
    filepath: _Path,
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> None: ...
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
    column_order: tuple = ...,
    resolve_placeholders: bool = True,
) -> None: ...
