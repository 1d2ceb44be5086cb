# Written from pavix/data/_dispatchers.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, BinaryIO, Literal, final

from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions
from pavix._formats._shared.tabular import ExportHeaderStyle, HeaderMode

@final
class ExportProxy:
    def __init__(self, document) -> None: ...
    def csv(
        self,
        filepath: str | PathLike[str],
        *,
        header_style: ExportHeaderStyle | Literal["generic", "locale"] = "generic",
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
    def xlsx(
        self,
        filepath: str | PathLike[str],
        *,
        header_style: ExportHeaderStyle | Literal["generic", "locale"] = "generic",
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
    def tmx(self, filepath: str | PathLike[str], *, resolve_placeholders: bool = True) -> None: ...
    def xliff(
        self,
        filepath: str | PathLike[str],
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def html(
        self,
        filepath: str | PathLike[str],
        source_html: str | PathLike[str] | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def po(self, filepath: str | PathLike[str], *, resolve_placeholders: bool = True) -> None: ...
    def json(
        self,
        filepath: str | PathLike[str],
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def json_i18n(
        self,
        filepath: str | PathLike[str],
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def pavix(
        self, filepath: str | PathLike[str], *, resolve_placeholders: bool = True
    ) -> None: ...
    def idml(
        self,
        filepath: str | PathLike[str],
        source_idml: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def docx(
        self,
        filepath: str | PathLike[str],
        source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> OfficeExportResult: ...
    def pptx(
        self,
        filepath: str | PathLike[str],
        source_pptx: str | PathLike[str] | bytes | BinaryIO | None = None,
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> OfficeExportResult: ...

@final
class RegenProxy:
    def __init__(self, document) -> None: ...
    def po(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def xliff(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def tmx(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def csv(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        source_locale: str = "",
        header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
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
    def json_i18n(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        indent: int = 2,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def xlsx(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        source_locale: str = "",
        header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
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
    def html(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def idml(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    def docx(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        resolve_placeholders: bool = True,
    ) -> OfficeExportResult: ...
    def pptx(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> OfficeExportResult: ...
    def json(
        self,
        original_filepath: str | PathLike[str],
        output_path: str | PathLike[str],
        *,
        target_locale: str | None = None,
        indent: int = 2,
        resolve_placeholders: bool = True,
    ) -> None: ...
