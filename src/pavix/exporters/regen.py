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

# The bodies the rows name and the package whose exporters HTML and IDML are handed to; both
# are looked up at each call.
import pavix._formats.csv.regen
import pavix._formats.json_i18n.regen
import pavix._formats.po.regen
import pavix._formats.tmx.regen
import pavix._formats.xliff.regen
import pavix._formats.xlsx.regen
import pavix.exporters
import pavix.tabular  # the builder of the records the CSV and XLSX rows name
from pavix._formats._shared.office import backend as _office

# Re-exported: the pieces every regeneration body shares, under the path they had.
from pavix._formats._shared.regeneration import _DOCUMENTS as _DOCUMENTS
from pavix._formats._shared.regeneration import TextWriter as TextWriter
from pavix._formats._shared.regeneration import _expect_document as _expect_document
from pavix._formats._shared.regeneration import _refuse_unplaced as _refuse_unplaced
from pavix._formats._shared.regeneration import (
    _regenerate,
    _regenerate_async,
)
from pavix._formats._shared.regeneration import _replacement_for_unit as _replacement_for_unit
from pavix._formats._shared.regeneration import _SourceWatch as _SourceWatch
from pavix._formats._shared.regeneration import _Tally as _Tally
from pavix._formats._shared.regeneration import _UnitProvider as _UnitProvider
from pavix._formats._shared.regeneration import _unplaced_refusal as _unplaced_refusal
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


def _exporter_call(exporter: str, source: str, arguments: dict[str, Any]) -> Any:
    """The call of the exporter ``exporter`` of ``pavix.exporters`` for an entry's
    ``arguments``: the original is its ``source`` document, the output path its output."""
    arguments = dict(arguments)
    document = arguments.pop("document")
    original = arguments.pop("original_filepath")
    output = arguments.pop("output_path")
    return getattr(pavix.exporters, exporter)(document, output, **{source: original}, **arguments)


def _reinsertion(file_format: str, arguments: dict[str, Any]) -> tuple:
    """The Office reinsertion's arguments for an entry's ``arguments``: the original is the
    source package, and a translation the package has no place for fails the run, naming the
    original and the unit (an export would count it as extra)."""
    original = arguments["original_filepath"]
    return (
        arguments["document"],
        arguments["output_path"],
        file_format,
        original,
        arguments["target_locale"],
        arguments.get("options"),
        arguments["resolve_placeholders"],
        _unplaced_refusal(file_format.upper(), original),
    )


def _reinserted(file_format: str, arguments: dict[str, Any]) -> Any:
    *leading, resolve_placeholders, refusal = _reinsertion(file_format, arguments)
    return _office._BACKEND.reinsert(
        *leading, resolve_placeholders=resolve_placeholders, _refuse_unplaced=refusal
    )


async def _reinserted_async(file_format: str, arguments: dict[str, Any]) -> Any:
    return await _office._reinsert_async(*_reinsertion(file_format, arguments))


# regen_po, regen_po_async, ... one pair per row of pavix._operations.REGENERATORS.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.regeneration_entries(_operations.REGENERATORS)
def regen_po(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _regenerate(pavix._formats.po.regen._regen_po, locals(), "regen_po")


async def regen_po_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    await _regenerate_async(pavix._formats.po.regen._regen_po, locals(), "regen_po")


def regen_xliff(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _regenerate(pavix._formats.xliff.regen._regen_xliff, locals(), "regen_xliff")


async def regen_xliff_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    await _regenerate_async(pavix._formats.xliff.regen._regen_xliff, locals(), "regen_xliff")


def regen_tmx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _regenerate(pavix._formats.tmx.regen._regen_tmx, locals(), "regen_tmx")


async def regen_tmx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    await _regenerate_async(pavix._formats.tmx.regen._regen_tmx, locals(), "regen_tmx")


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
    _regenerate(
        pavix._formats.csv.regen._regen_csv,
        locals(),
        "regen_csv",
        options=(
            pavix.tabular.build_import_options,
            (
                "header_mode",
                "include_header_as_data",
                "source_column",
                "target_column",
                "target_columns",
                "id_column",
                "status_column",
                "comment_column",
                "preserve_extra_columns",
                "strict_language_headers",
            ),
        ),
    )


async def regen_csv_async(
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
    await _regenerate_async(
        pavix._formats.csv.regen._regen_csv,
        locals(),
        "regen_csv",
        options=(
            pavix.tabular.build_import_options,
            (
                "header_mode",
                "include_header_as_data",
                "source_column",
                "target_column",
                "target_columns",
                "id_column",
                "status_column",
                "comment_column",
                "preserve_extra_columns",
                "strict_language_headers",
            ),
        ),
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
    _regenerate(pavix._formats.json_i18n.regen._regen_json_i18n, locals(), "regen_json_i18n")


async def regen_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    await _regenerate_async(
        pavix._formats.json_i18n.regen._regen_json_i18n, locals(), "regen_json_i18n"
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
    _regenerate(
        pavix._formats.xlsx.regen._regen_xlsx,
        locals(),
        "regen_xlsx",
        options=(
            pavix.tabular.build_import_options,
            (
                "header_mode",
                "include_header_as_data",
                "source_column",
                "target_column",
                "target_columns",
                "id_column",
                "status_column",
                "comment_column",
                "sheet_name",
                "sheet_index",
                "preserve_extra_columns",
                "strict_language_headers",
            ),
        ),
    )


async def regen_xlsx_async(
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
    await _regenerate_async(
        pavix._formats.xlsx.regen._regen_xlsx,
        locals(),
        "regen_xlsx",
        options=(
            pavix.tabular.build_import_options,
            (
                "header_mode",
                "include_header_as_data",
                "source_column",
                "target_column",
                "target_columns",
                "id_column",
                "status_column",
                "comment_column",
                "sheet_name",
                "sheet_index",
                "preserve_extra_columns",
                "strict_language_headers",
            ),
        ),
    )


def regen_html(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _exporter_call("export_html", "source_html", locals())


async def regen_html_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    await _exporter_call("export_html_async", "source_html", locals())


def regen_idml(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    _exporter_call("export_idml", "source_idml", locals())


async def regen_idml_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    await _exporter_call("export_idml_async", "source_idml", locals())


def regen_docx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return _reinserted("docx", locals())


async def regen_docx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    return await _reinserted_async("docx", locals())


def regen_pptx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    return _reinserted("pptx", locals())


async def regen_pptx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    return await _reinserted_async("pptx", locals())


# End of the functions made from the rows.
