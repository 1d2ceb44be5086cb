"""Writing documents: one function per output format.

Each function checks its arguments and hands them unchanged to the exporter of its format;
the exporter package is loaded by the first call, not by loading this module.
"""

import importlib
import os
from typing import Any

from pavix._writing.arguments import checked_call as _checked_call
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write import async_, regen

# Read by scripts/generate_operations.py, which writes the Office rows' annotations.
from pavix.parse.write._office_types import ANNOTATIONS as _OFFICE_ANNOTATIONS  # noqa: F401
from pavix.parse.write._office_types import (
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
)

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

Structure = BaseStructure | StreamingStructure
_Path = str | os.PathLike[str]


def _call(name: str, arguments: dict[str, Any], call: str | None = None) -> Any:
    positional, keywords = _checked_call(arguments, call)
    exporter = getattr(importlib.import_module("pavix.exporters"), name)
    return exporter(*positional, **keywords)


# One function per row of pavix._operations.WRITERS.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.writer_functions(
#     _operations.WRITERS, awaitable=False, office_annotations=_OFFICE_ANNOTATIONS
# )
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
    """Writes the document as a CSV sheet."""
    _call("export_csv", locals(), "write.csv")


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
    """Writes the document as an XLSX workbook."""
    _call("export_xlsx", locals(), "write.xlsx")


def tmx(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
    """Writes the document as TMX 1.4."""
    _call("export_tmx", locals(), "write.tmx")


def xliff(
    document: Structure,
    filepath: _Path,
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as XLIFF 1.2."""
    _call("export_xliff", locals(), "write.xliff")


def html(
    document: Structure,
    filepath: _Path,
    source_html: _Path | None = None,
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the translations as an HTML page."""
    _call("export_html", locals(), "write.html")


def po(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
    """Writes the document as a PO catalogue."""
    _call("export_po", locals(), "write.po")


def json(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> None:
    """Writes the document as JSON i18n (a second name of ``json_i18n``)."""
    _call("export_json_i18n", locals(), "write.json")


def json_i18n(
    document: Structure, filepath: _Path, nested: bool = True, *, resolve_placeholders: bool = True
) -> None:
    """Writes the document as JSON i18n."""
    _call("export_json_i18n", locals(), "write.json_i18n")


def pavix(document: Structure, filepath: _Path, *, resolve_placeholders: bool = True) -> None:
    """Writes the document as interchange text."""
    _call("export_pavix", locals(), "write.pavix")


def idml(
    document: Structure, filepath: _Path, source_idml: _Path, *, resolve_placeholders: bool = True
) -> None:
    """Writes the translations into copies of an IDML package."""
    _call("export_idml", locals(), "write.idml")


def docx(
    document: Structure,
    filepath: _Path,
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """Writes the translations into a DOCX package; returns the export result."""
    return _call("export_docx", locals(), "write.docx")


def pptx(
    document: Structure,
    filepath: _Path,
    source_pptx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """Writes the translations into a PPTX package; returns the export result."""
    return _call("export_pptx", locals(), "write.pptx")


# End of the functions made from the rows.
