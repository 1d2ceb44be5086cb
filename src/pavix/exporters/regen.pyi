# Written from pavix/exporters/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.office.models import OfficeExportResult
from pavix.office.options import OfficeExportOptions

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

Structure: TypeAlias = BaseStructure | StreamingStructure

def regen_csv(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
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
) -> None: ...
async def regen_csv_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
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
) -> Any: ...
def regen_docx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
async def regen_docx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_html(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_html_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_idml(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_idml_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_json_i18n(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_json_i18n_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_po(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_po_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_pptx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
async def regen_pptx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_tmx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_tmx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_xliff(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_xliff_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
def regen_xlsx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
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
) -> None: ...
async def regen_xlsx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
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
) -> Any: ...
