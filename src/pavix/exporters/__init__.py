"""Every exporter and regenerator under one roof, and the namespaces ``write``, ``async_``
and ``from_json`` that reach them by format name.

Loading the package loads every exporter module. An exporter module that is not part of
this build is bound to a stand-in that raises ``NotImplementedError`` naming the format, so
the formats that exist keep working.
"""

import os
from typing import Any

from pavix._writing.arguments import checked_call as _checked_call
from pavix._writing.awaitables import awaiting as _awaiting
from pavix._writing.awaitables import coroutine_function as _mark_coroutine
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
from pavix.office.models import DocumentSource as DocumentSource
from pavix.office.models import OfficeExportResult as OfficeExportResult
from pavix.office.options import OfficeExportOptions as OfficeExportOptions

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


def _call(exporter: Any, arguments: dict[str, Any]) -> Any:
    positional, keywords = _checked_call(arguments)
    return exporter(*positional, **keywords)


def _awaitable(exporter: Any, arguments: dict[str, Any], office: bool = False) -> Any:
    return _awaiting(exporter, arguments, office=office)


# The namespaces by format name, one member per writer row of pavix._operations; each member
# checks its arguments and calls the exporter this module holds when it is called.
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
        _call(export_csv, locals())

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
        return _call(export_docx, locals())

    @staticmethod
    def html(
        document: Structure,
        filepath: _Path,
        source_html: _Path | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _call(export_html, locals())

    @staticmethod
    def idml(
        document: Structure,
        filepath: _Path,
        source_idml: _Path,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _call(export_idml, locals())

    @staticmethod
    def json(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _call(export_json_i18n, locals())

    @staticmethod
    def json_i18n(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> None:
        _call(export_json_i18n, locals())

    @staticmethod
    def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        _call(export_pavix, locals())

    @staticmethod
    def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        _call(export_po, locals())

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
        return _call(export_pptx, locals())

    @staticmethod
    def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
        _call(export_tmx, locals())

    @staticmethod
    def xliff(
        document: Structure,
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None:
        _call(export_xliff, locals())

    @staticmethod
    def xliff_targets(
        documents: dict[str, Structure],
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> None:
        _call(export_xliff_targets, locals())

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
        _call(export_xlsx, locals())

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
        return _awaitable(export_csv_async, locals())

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
        return _awaitable(export_docx_async, locals(), office=True)

    @staticmethod
    @_mark_coroutine
    def html(
        document: Structure,
        filepath: _Path,
        source_html: _Path | None = None,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        return _awaitable(export_html_async, locals())

    @staticmethod
    @_mark_coroutine
    def idml(
        document: Structure,
        filepath: _Path,
        source_idml: _Path,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        return _awaitable(export_idml_async, locals())

    @staticmethod
    @_mark_coroutine
    def json(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        return _awaitable(export_json_i18n_async, locals())

    @staticmethod
    @_mark_coroutine
    def json_i18n(
        document: Structure,
        filepath: _Path,
        nested: bool = True,
        *,
        resolve_placeholders: bool = True,
    ) -> Any:
        return _awaitable(export_json_i18n_async, locals())

    @staticmethod
    @_mark_coroutine
    def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
        return _awaitable(export_pavix_async, locals())

    @staticmethod
    @_mark_coroutine
    def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
        return _awaitable(export_po_async, locals())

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
        return _awaitable(export_pptx_async, locals(), office=True)

    @staticmethod
    @_mark_coroutine
    def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> Any:
        return _awaitable(export_tmx_async, locals())

    @staticmethod
    @_mark_coroutine
    def xliff(
        document: Structure,
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> Any:
        return _awaitable(export_xliff_async, locals())

    @staticmethod
    @_mark_coroutine
    def xliff_targets(
        documents: dict[str, Structure],
        filepath: _Path,
        *,
        group_by_resource: bool = False,
        resolve_placeholders: bool = True,
    ) -> Any:
        return _awaitable(export_xliff_targets_async, locals())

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
        return _awaitable(export_xlsx_async, locals())

    # End of the functions made from the rows.


class from_json:
    """Exports that read a JSON document dump instead of taking a document."""

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made_exporters.namespace_entries('from_json')
    @staticmethod
    def tmx(source_json: _Path, target_tmx: _Path, *, resolve_placeholders: bool = True) -> None:
        _call(export_tmx_from_json, locals())

    @staticmethod
    def xliff(
        source_json: _Path, target_xliff: _Path, *, resolve_placeholders: bool = True
    ) -> None:
        _call(export_xliff_from_json, locals())

    @staticmethod
    @_mark_coroutine
    def xliff_async(
        source_json: _Path, target_xliff: _Path, *, resolve_placeholders: bool = True
    ) -> Any:
        return _awaitable(export_xliff_from_json_async, locals())

    # End of the functions made from the rows.
