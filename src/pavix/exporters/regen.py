"""Regeneration: a copy of an original file in which each translatable text carries the
document's translation and every other line keeps its bytes.

Each format has a blocking entry and an awaitable twin; an entry hands its arguments
unchanged to the format's body. Bodies read translations through ``_UnitProvider``, which
projects every unit for export as it is read, and pick texts with ``_replacement_for_unit``.
HTML, IDML, DOCX and PPTX originals are handed to the exporters of those formats, which
rewrite a source document they are given.
"""

from __future__ import annotations

import logging
import os
from collections.abc import Callable
from typing import Any, Protocol

from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.data.targets import target_text
from pavix.export_projection import prepare_export_document
from pavix.io.atomic import run_cancellable_export
from pavix.io.source_fingerprint import source_fingerprint
from pavix.pavixcore import records as _records
from pavix.pavixcore import regen_units as _regen_units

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
_DOCUMENTS = "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"


class TextWriter(Protocol):
    def write(self, text: str, /) -> Any: ...


# The projected unit of an id (``get``) and the text a rewrite writes for it
# (``replacement``, counted in ``applied``/``missed``): any order for an in-memory document,
# forward only in stream order for a streaming one, with the last unit projected kept.
_UnitProvider = _regen_units.UnitReplacements


class _Tally:
    """Units applied and keys the document never answered, logged when a run ends, so a
    streaming document whose keys stop matching does not go unnoticed."""

    def __init__(self, label: str) -> None:
        self.label = label
        self.applied = 0
        self.missed = 0

    def count(self, unit: Data | None, text: str | None) -> None:
        if unit is None:
            self.missed += 1
        elif text is not None:
            self.applied += 1

    def take(self, units: _UnitProvider) -> None:
        """Adds the texts and misses counted natively by ``units``."""
        self.applied += units.applied
        self.missed += units.missed

    def log(self) -> None:
        logging.getLogger(__name__).info(
            "%s regeneration: %d units applied, %d keys never met",
            self.label,
            self.applied,
            self.missed,
        )


class _SourceWatch:
    """The original's file status when a run starts, compared again once the output is
    complete and before it replaces the target: an original saved meanwhile (by an editor or
    a sync tool) fails the run instead of giving an output cut short or mixed from two
    versions. Taking the status first also reports a missing original with its name."""

    def __init__(self, original: Any, label: str) -> None:
        self.original = original
        self.label = label
        self.status = source_fingerprint(original)

    def check(self) -> None:
        if source_fingerprint(self.original) != self.status:
            raise RuntimeError(f"source {self.label} changed while it was being regenerated")


def _refuse_unplaced(units: _UnitProvider, original: Any, label: str) -> None:
    """Fails a run, before its output replaces the target, when the document holds a
    translation of a unit the original never asked for: the original has no place for it, and
    an output without it is no success. ``units.watch_placement`` was called before the walk."""
    unit_id = units.first_unplaced()
    if unit_id is not None:
        raise ValueError(_unplaced_message(label, original, unit_id))


def _unplaced_message(label: str, original: Any, unit_id: str) -> str:
    return (
        f"{label} regeneration of {os.fsdecode(original)!r}: the original has no place for"
        f" the translation of unit {unit_id!r}"
    )


def _unplaced_refusal(label: str, original: Any) -> Callable[[str], ValueError]:
    """The error of a rewriter that meets a translation it has no place for, for the formats
    regenerated through their exporters."""
    return lambda unit_id: ValueError(_unplaced_message(label, original, unit_id))


def _expect_document(document: Any) -> None:
    _records.expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)


def _replacement_for_unit(unit: Data | None, locale: str | None) -> str | None:
    if unit is None:
        return None
    return target_text(unit, locale)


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
