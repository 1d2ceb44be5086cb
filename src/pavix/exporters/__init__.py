"""Every exporter and regenerator under one roof, and the namespaces ``write``, ``async_``
and ``from_json`` that reach them by format name.

Loading the package loads every exporter module by a written import; one that fails to
import makes the import of the package fail.
"""

import os
from typing import Any

from pavix import _operations
from pavix._coroutines.coroutine_function import coroutine_function as _mark_coroutine
from pavix._formats._shared.office.models import DocumentSource as DocumentSource
from pavix._formats._shared.office.models import OfficeExportResult as OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions as OfficeExportOptions
from pavix._formats._shared.writing_checks import checkers as _checkers
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.csv import export_csv, export_csv_async
from pavix.exporters.docx import export_docx, export_docx_async
from pavix.exporters.html import export_html, export_html_async
from pavix.exporters.idml import export_idml, export_idml_async
from pavix.exporters.json_i18n import export_json_i18n, export_json_i18n_async
from pavix.exporters.pavix import export_pavix, export_pavix_async
from pavix.exporters.po import export_po, export_po_async
from pavix.exporters.pptx import export_pptx, export_pptx_async
from pavix.exporters.regen import (
    regen_csv,
    regen_csv_async,
    regen_docx,
    regen_docx_async,
    regen_html,
    regen_html_async,
    regen_idml,
    regen_idml_async,
    regen_json_i18n,
    regen_json_i18n_async,
    regen_po,
    regen_po_async,
    regen_pptx,
    regen_pptx_async,
    regen_tmx,
    regen_tmx_async,
    regen_xliff,
    regen_xliff_async,
    regen_xlsx,
    regen_xlsx_async,
)
from pavix.exporters.tmx import (
    export_tmx,
    export_tmx_async,
    export_tmx_from_json,
)
from pavix.exporters.xliff import (
    export_xliff,
    export_xliff_async,
    export_xliff_from_json,
    export_xliff_from_json_async,
    export_xliff_targets,
    export_xliff_targets_async,
)
from pavix.exporters.xlsx import export_xlsx, export_xlsx_async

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

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]


# The checks of each writer row's arguments, named "exporters.write.<name>" and
# "exporters.async_.<name>" in a refusal.
_write_checks = _checkers("exporters.write.", _operations.WRITERS)
_async_checks = _checkers("exporters.async_.", _operations.WRITERS)


# The namespaces by format name, one member per writer row of pavix._operations; a member of
# a writer row checks its arguments once and calls its format's body by name, the others call
# the exporter this module holds (it checks them) when they are called.
class write:
    """The blocking exporters by format name."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_exporters.namespace_entries('write')
    @staticmethod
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
    ) -> None:
        _write_checks.csv(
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
        from pavix._formats._shared.tabular import export_options
        from pavix._formats.csv.writer import _export

        _export(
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
            cancellation=None,
        )

    @staticmethod
    def docx(
        document: Structure,
        filepath: _Path,
        source_docx: Any = None,
        *,
        target_locale: str | None = None,
        options: Any = None,
        resolve_placeholders: bool = True,
    ) -> Any:
        _write_checks.docx(
            document, filepath, source_docx, target_locale, options, resolve_placeholders
        )
        from pavix._formats._shared.office.backend import _BACKEND

        return _BACKEND.reinsert_unchecked(
            document=document,
            output=filepath,
            file_format="docx",
            source_document=source_docx,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    def html(
        document: Structure,
        filepath: _Path,
        source_html: _Path | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _write_checks.html(document, filepath, source_html, resolve_placeholders)
        from pavix._formats.html.writer import _export

        _export(
            document=document,
            filepath=filepath,
            source_html=source_html,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def idml(
        document: Structure,
        filepath: _Path,
        source_idml: _Path,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _write_checks.idml(document, filepath, source_idml, resolve_placeholders)
        from pavix._formats.idml.writer import _export

        _export(
            document=document,
            filepath=filepath,
            source_idml=source_idml,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def json(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _write_checks.json(document, filepath, nested, resolve_placeholders)
        from pavix._formats.json_i18n.writer import _export

        _export(
            document=document,
            filepath=filepath,
            nested=nested,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def json_i18n(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _write_checks.json_i18n(document, filepath, nested, resolve_placeholders)
        from pavix._formats.json_i18n.writer import _export

        _export(
            document=document,
            filepath=filepath,
            nested=nested,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        _write_checks.pavix(document, filepath, resolve_placeholders)
        from pavix._formats.pavix.writer import _export

        _export(
            document=document,
            filepath=filepath,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        _write_checks.po(document, filepath, resolve_placeholders)
        from pavix._formats.po.writer import _export

        _export(
            document=document,
            filepath=filepath,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def pptx(
        document: Structure,
        filepath: _Path,
        source_pptx: Any = None,
        *,
        target_locale: str | None = None,
        options: Any = None,
        resolve_placeholders: bool = True,
    ) -> Any:
        _write_checks.pptx(
            document, filepath, source_pptx, target_locale, options, resolve_placeholders
        )
        from pavix._formats._shared.office.backend import _BACKEND

        return _BACKEND.reinsert_unchecked(
            document=document,
            output=filepath,
            file_format="pptx",
            source_document=source_pptx,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        _write_checks.tmx(document, filepath, resolve_placeholders)
        from pavix._formats.tmx.writer import _export

        _export(
            document=document,
            filepath=filepath,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def xliff(
        document: Structure,
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None:
        _write_checks.xliff(document, filepath, group_by_resource, resolve_placeholders)
        from pavix._formats.xliff.writer import _export

        _export(
            document=document,
            filepath=filepath,
            group_by_resource=group_by_resource,
            resolve_placeholders=resolve_placeholders,
            cancellation=None,
        )

    @staticmethod
    def xliff_targets(
        documents: dict[str, Structure],
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None:
        export_xliff_targets(
            documents=documents,
            filepath=filepath,
            group_by_resource=group_by_resource,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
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
    ) -> None:
        _write_checks.xlsx(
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
        from pavix._formats._shared.tabular import export_options
        from pavix._formats.xlsx.writer import _export

        _export(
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
            cancellation=None,
        )

    # End of the functions made from the rows.


class async_:
    """The awaitable exporters by format name; arguments are checked at the call."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_exporters.namespace_entries('async_')
    @staticmethod
    @_mark_coroutine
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
        _async_checks.csv(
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

    @staticmethod
    @_mark_coroutine
    def docx(
        document: Structure,
        filepath: _Path,
        source_docx: Any = None,
        *,
        target_locale: str | None = None,
        options: Any = None,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.docx(
            document, filepath, source_docx, target_locale, options, resolve_placeholders
        )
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

    @staticmethod
    @_mark_coroutine
    def html(
        document: Structure,
        filepath: _Path,
        source_html: _Path | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.html(document, filepath, source_html, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.html.writer import _export

        return on_worker(
            _export,
            document=document,
            filepath=filepath,
            source_html=source_html,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
    def idml(
        document: Structure,
        filepath: _Path,
        source_idml: _Path,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.idml(document, filepath, source_idml, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.idml.writer import _export

        return on_worker(
            _export,
            document=document,
            filepath=filepath,
            source_idml=source_idml,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
    def json(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.json(document, filepath, nested, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.json_i18n.writer import _export

        return on_worker(
            _export,
            document=document,
            filepath=filepath,
            nested=nested,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
    def json_i18n(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.json_i18n(document, filepath, nested, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.json_i18n.writer import _export

        return on_worker(
            _export,
            document=document,
            filepath=filepath,
            nested=nested,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
    def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
        _async_checks.pavix(document, filepath, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.pavix.writer import _export

        return on_worker(
            _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
        )

    @staticmethod
    @_mark_coroutine
    def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
        _async_checks.po(document, filepath, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.po.writer import _export

        return on_worker(
            _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
        )

    @staticmethod
    @_mark_coroutine
    def pptx(
        document: Structure,
        filepath: _Path,
        source_pptx: Any = None,
        *,
        target_locale: str | None = None,
        options: Any = None,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.pptx(
            document, filepath, source_pptx, target_locale, options, resolve_placeholders
        )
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

    @staticmethod
    @_mark_coroutine
    def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
        _async_checks.tmx(document, filepath, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.tmx.writer import _export

        return on_worker(
            _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
        )

    @staticmethod
    @_mark_coroutine
    def xliff(
        document: Structure,
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> Any:
        _async_checks.xliff(document, filepath, group_by_resource, resolve_placeholders)
        from pavix._formats._shared.exporting import on_worker
        from pavix._formats.xliff.writer import _export

        return on_worker(
            _export,
            document=document,
            filepath=filepath,
            group_by_resource=group_by_resource,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
    def xliff_targets(
        documents: dict[str, Structure],
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> Any:
        return export_xliff_targets_async(
            documents=documents,
            filepath=filepath,
            group_by_resource=group_by_resource,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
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
        _async_checks.xlsx(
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

    # End of the functions made from the rows.


class from_json:
    """Exports that read a JSON document dump instead of taking a document."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_exporters.namespace_entries('from_json')
    @staticmethod
    def tmx(source_json: _Path, target_tmx: _Path, *, resolve_placeholders: bool = True) -> None:
        export_tmx_from_json(
            source_json=source_json,
            target_tmx=target_tmx,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    def xliff(
        source_json: _Path, target_xliff: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        export_xliff_from_json(
            source_json=source_json,
            target_xliff=target_xliff,
            resolve_placeholders=resolve_placeholders,
        )

    @staticmethod
    @_mark_coroutine
    def xliff_async(
        source_json: _Path, target_xliff: _Path, *, resolve_placeholders: bool = True
    ) -> Any:
        return export_xliff_from_json_async(
            source_json=source_json,
            target_xliff=target_xliff,
            resolve_placeholders=resolve_placeholders,
        )

    # End of the functions made from the rows.
