"""Regeneration: a copy of an original file in which each translatable text carries the
document's translation and every other line keeps its bytes.

Each format has a blocking entry and an awaitable twin; an entry hands its arguments
unchanged to the format's body. Bodies read translations through ``_UnitProvider``, which
projects every unit for export as it is read, and pick texts with ``_replacement_for_unit``.
HTML, IDML, DOCX and PPTX originals are handed to the exporters of those formats, which
rewrite a source document they are given.
"""

from __future__ import annotations

from typing import Any

# Re-exported: the pieces every regeneration body shares, under the path they had.
from pavix._formats._shared.regeneration import _DOCUMENTS as _DOCUMENTS
from pavix._formats._shared.regeneration import TextWriter as TextWriter
from pavix._formats._shared.regeneration import _expect_document as _expect_document
from pavix._formats._shared.regeneration import _refuse_unplaced as _refuse_unplaced
from pavix._formats._shared.regeneration import _replacement_for_unit as _replacement_for_unit
from pavix._formats._shared.regeneration import _SourceWatch as _SourceWatch
from pavix._formats._shared.regeneration import _Tally as _Tally
from pavix._formats._shared.regeneration import _UnitProvider as _UnitProvider
from pavix._formats._shared.regeneration import _unplaced_message as _unplaced_message
from pavix._formats._shared.regeneration import _unplaced_refusal as _unplaced_refusal
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.export_projection import prepare_export_document
from pavix.io.atomic import run_cancellable_export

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
# ---------------------------------------------------------------------------------------
# Entries


def regen_po(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    arguments = dict(locals())
    from pavix._formats.po.regen import _regen_po

    _regen_po(**arguments, cancellation=None)


async def regen_po_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    arguments = dict(locals())
    from pavix._formats.po.regen import _regen_po

    await run_cancellable_export(
        lambda cancellation: _regen_po(**arguments, cancellation=cancellation)
    )


def regen_xliff(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    arguments = dict(locals())
    from pavix._formats.xliff.regen import _regen_xliff

    _regen_xliff(**arguments, cancellation=None)


async def regen_xliff_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    arguments = dict(locals())
    from pavix._formats.xliff.regen import _regen_xliff

    await run_cancellable_export(
        lambda cancellation: _regen_xliff(**arguments, cancellation=cancellation)
    )


def regen_tmx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    arguments = dict(locals())
    from pavix._formats.tmx.regen import _regen_tmx

    _regen_tmx(**arguments, cancellation=None)


async def regen_tmx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    arguments = dict(locals())
    from pavix._formats.tmx.regen import _regen_tmx

    await run_cancellable_export(
        lambda cancellation: _regen_tmx(**arguments, cancellation=cancellation)
    )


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
    arguments = dict(locals())
    from pavix._formats.csv.regen import _regen_csv

    _regen_csv(**arguments, cancellation=None)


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
    arguments = dict(locals())
    from pavix._formats.csv.regen import _regen_csv

    await run_cancellable_export(
        lambda cancellation: _regen_csv(**arguments, cancellation=cancellation)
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
    from pavix._formats.json_i18n.regen import regenerate_json_i18n

    projected = prepare_export_document(document, resolve_placeholders=resolve_placeholders)
    regenerate_json_i18n(
        projected, original_filepath, output_path, target_locale=target_locale, indent=indent
    )


async def regen_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    from pavix._formats.json_i18n.regen import regenerate_json_i18n_async

    projected = prepare_export_document(document, resolve_placeholders=resolve_placeholders)
    await regenerate_json_i18n_async(
        projected, original_filepath, output_path, target_locale=target_locale, indent=indent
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
    arguments = dict(locals())
    from pavix._formats.xlsx.regen import _regen_xlsx

    _regen_xlsx(**arguments, cancellation=None)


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
    arguments = dict(locals())
    from pavix._formats.xlsx.regen import _regen_xlsx

    await run_cancellable_export(
        lambda cancellation: _regen_xlsx(**arguments, cancellation=cancellation)
    )


# ---------------------------------------------------------------------------------------
# Formats regenerated by their exporters: the original is the exporter's source document and
# the output path its output.


def regen_html(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    from pavix.exporters import export_html

    export_html(
        document,
        output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


async def regen_html_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    from pavix.exporters import export_html_async

    await export_html_async(
        document,
        output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


def regen_idml(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    from pavix.exporters import export_idml

    export_idml(
        document,
        output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


async def regen_idml_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    resolve_placeholders: bool = True,
) -> None:
    from pavix.exporters import export_idml_async

    await export_idml_async(
        document,
        output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


def regen_docx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    from pavix.exporters import export_docx
    from pavix.office.rewrite import refusing_unplaced

    with refusing_unplaced(_unplaced_refusal("DOCX", original_filepath)):
        return export_docx(
            document,
            output_path,
            source_docx=original_filepath,
            target_locale=target_locale,
            resolve_placeholders=resolve_placeholders,
        )


async def regen_docx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    from pavix.exporters import export_docx_async
    from pavix.office.rewrite import refusing_unplaced

    with refusing_unplaced(_unplaced_refusal("DOCX", original_filepath)):
        return await export_docx_async(
            document,
            output_path,
            source_docx=original_filepath,
            target_locale=target_locale,
            resolve_placeholders=resolve_placeholders,
        )


def regen_pptx(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    from pavix.exporters import export_pptx
    from pavix.office.rewrite import refusing_unplaced

    with refusing_unplaced(_unplaced_refusal("PPTX", original_filepath)):
        return export_pptx(
            document,
            output_path,
            source_pptx=original_filepath,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )


async def regen_pptx_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    from pavix.exporters import export_pptx_async
    from pavix.office.rewrite import refusing_unplaced

    with refusing_unplaced(_unplaced_refusal("PPTX", original_filepath)):
        return await export_pptx_async(
            document,
            output_path,
            source_pptx=original_filepath,
            target_locale=target_locale,
            options=options,
            resolve_placeholders=resolve_placeholders,
        )
