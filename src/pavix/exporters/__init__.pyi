# Written from pavix/exporters/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, BinaryIO, Literal, TypeAlias

from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions
from pavix._formats._shared.tabular import ExportHeaderStyle
from pavix._formats.csv.regen import regen_csv as regen_csv
from pavix._formats.csv.regen import regen_csv_async as regen_csv_async
from pavix._formats.csv.writer import export_csv as export_csv
from pavix._formats.csv.writer import export_csv_async as export_csv_async
from pavix._formats.docx.regen import regen_docx as regen_docx
from pavix._formats.docx.regen import regen_docx_async as regen_docx_async
from pavix._formats.docx.writer import export_docx as export_docx
from pavix._formats.docx.writer import export_docx_async as export_docx_async
from pavix._formats.html.regen import regen_html as regen_html
from pavix._formats.html.regen import regen_html_async as regen_html_async
from pavix._formats.html.writer import export_html as export_html
from pavix._formats.html.writer import export_html_async as export_html_async
from pavix._formats.idml.regen import regen_idml as regen_idml
from pavix._formats.idml.regen import regen_idml_async as regen_idml_async
from pavix._formats.idml.writer import export_idml as export_idml
from pavix._formats.idml.writer import export_idml_async as export_idml_async
from pavix._formats.json_i18n.regen import regen_json_i18n as regen_json_i18n
from pavix._formats.json_i18n.regen import regen_json_i18n_async as regen_json_i18n_async
from pavix._formats.json_i18n.writer import export_json_i18n as export_json_i18n
from pavix._formats.json_i18n.writer import export_json_i18n_async as export_json_i18n_async
from pavix._formats.pavix.writer import export_pavix as export_pavix
from pavix._formats.pavix.writer import export_pavix_async as export_pavix_async
from pavix._formats.po.regen import regen_po as regen_po
from pavix._formats.po.regen import regen_po_async as regen_po_async
from pavix._formats.po.writer import export_po as export_po
from pavix._formats.po.writer import export_po_async as export_po_async
from pavix._formats.pptx.regen import regen_pptx as regen_pptx
from pavix._formats.pptx.regen import regen_pptx_async as regen_pptx_async
from pavix._formats.pptx.writer import export_pptx as export_pptx
from pavix._formats.pptx.writer import export_pptx_async as export_pptx_async
from pavix._formats.tmx.regen import regen_tmx as regen_tmx
from pavix._formats.tmx.regen import regen_tmx_async as regen_tmx_async
from pavix._formats.tmx.writer import export_tmx as export_tmx
from pavix._formats.tmx.writer import export_tmx_async as export_tmx_async
from pavix._formats.tmx.writer import export_tmx_from_json as export_tmx_from_json
from pavix._formats.xliff.regen import regen_xliff as regen_xliff
from pavix._formats.xliff.regen import regen_xliff_async as regen_xliff_async
from pavix._formats.xliff.writer import export_xliff as export_xliff
from pavix._formats.xliff.writer import export_xliff_async as export_xliff_async
from pavix._formats.xliff.writer import export_xliff_from_json as export_xliff_from_json
from pavix._formats.xliff.writer import export_xliff_from_json_async as export_xliff_from_json_async
from pavix._formats.xliff.writer import export_xliff_targets as export_xliff_targets
from pavix._formats.xliff.writer import export_xliff_targets_async as export_xliff_targets_async
from pavix._formats.xlsx.regen import regen_xlsx as regen_xlsx
from pavix._formats.xlsx.regen import regen_xlsx_async as regen_xlsx_async
from pavix._formats.xlsx.writer import export_xlsx as export_xlsx
from pavix._formats.xlsx.writer import export_xlsx_async as export_xlsx_async
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "async_",
    "export_csv",
    "export_csv_async",
    "export_docx",
    "export_docx_async",
    "export_html",
    "export_html_async",
    "export_idml",
    "export_idml_async",
    "export_json_i18n",
    "export_json_i18n_async",
    "export_pavix",
    "export_pavix_async",
    "export_po",
    "export_po_async",
    "export_pptx",
    "export_pptx_async",
    "export_tmx",
    "export_tmx_async",
    "export_tmx_from_json",
    "export_xliff",
    "export_xliff_async",
    "export_xliff_from_json",
    "export_xliff_from_json_async",
    "export_xliff_targets",
    "export_xliff_targets_async",
    "export_xlsx",
    "export_xlsx_async",
    "from_json",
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
    "write",
]

Structure: TypeAlias = BaseStructure | StreamingStructure

class async_:
    @staticmethod
    async def csv(
        document: BaseStructure | StreamingStructure,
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
    ) -> Any: ...
    @staticmethod
    async def docx(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def html(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_html: str | PathLike[str] | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def idml(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_idml: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def json(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def json_i18n(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def pavix(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def po(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def pptx(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_pptx: str | PathLike[str] | bytes | BinaryIO | None = None,
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def tmx(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def xliff(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def xliff_targets(
        documents: dict[str, BaseStructure | StreamingStructure],
        filepath: str | PathLike[str],
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> Any: ...
    @staticmethod
    async def xlsx(
        document: BaseStructure | StreamingStructure,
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
    ) -> Any: ...

class from_json:
    @staticmethod
    def tmx(source_json: Any, target_tmx: Any, *, resolve_placeholders: bool = True) -> None: ...
    @staticmethod
    def xliff(
        source_json: Any, target_xliff: Any, *, resolve_placeholders: bool = True
    ) -> None: ...
    @staticmethod
    async def xliff_async(
        source_json: Any, target_xliff: Any, *, resolve_placeholders: bool = True
    ) -> Any: ...

class write:
    @staticmethod
    def csv(
        document: BaseStructure | StreamingStructure,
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
    @staticmethod
    def docx(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> OfficeExportResult: ...
    @staticmethod
    def html(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_html: str | PathLike[str] | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def idml(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_idml: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def json(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def json_i18n(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def pavix(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def po(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def pptx(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        source_pptx: str | PathLike[str] | bytes | BinaryIO | None = None,
        *,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        resolve_placeholders: bool = True,
    ) -> OfficeExportResult: ...
    @staticmethod
    def tmx(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def xliff(
        document: BaseStructure | StreamingStructure,
        filepath: str | PathLike[str],
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def xliff_targets(
        documents: dict[str, BaseStructure | StreamingStructure],
        filepath: str | PathLike[str],
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None: ...
    @staticmethod
    def xlsx(
        document: BaseStructure | StreamingStructure,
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
