"""The TMX 1.4 exporter: one file holding every target of every unit, written unit by unit
by the native TMX writer, which replaces the target only when the whole file is written."""

import os
from pathlib import Path
from typing import Any, Protocol

from pavix import _nativeformat
from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.json_dump import stream_json_dump
from pavix._formats.po.catalogue import write_po_catalogue
from pavix._operation_records import writing_checkers
from pavix._output.atomic import AsyncExportCancelled, _make_parent_directory
from pavix._output.output_failures import names_output
from pavix._output.output_guard import refuse_output_over_source
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_tmx", "export_tmx_async", "export_tmx_from_json"]

Structure = BaseStructure | StreamingStructure


class _Closable(Protocol):
    def close(self) -> None: ...


def _iter_items(document: Structure) -> Any:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _export_tmx(
    document: Structure, filepath: Any, cancellation: Any, _projection: bool | None = None
) -> None:
    """Writes the document's units as they are, or, with ``_projection`` true or false,
    resolved or literalized one by one on the way as the export projection does; a
    cancelled run returns with the target untouched (callers report the cancellation
    through the shared helper)."""
    path = Path(filepath)
    items = iter(_iter_items(document))
    try:
        _make_parent_directory(path.parent)
        written = _nativeformat.write_tmx_document(
            document, items, os.fspath(path), cancellation, _projection
        )
        if written is None:
            raise AsyncExportCancelled
    except AsyncExportCancelled:
        pass
    finally:
        _close_iterator(items)


@names_output("filepath")
def _export(
    document: Structure, filepath: Any, resolve_placeholders: bool, cancellation: Any
) -> None:
    if write_po_catalogue(document, filepath, "tmx", resolve_placeholders, cancellation):
        return
    # The native writer applies the export projection to each unit as it takes it.
    _export_tmx(document, filepath, cancellation, resolve_placeholders)


def _refuse_output_over_source(source_json: Any, target_tmx: Any) -> None:
    refuse_output_over_source(
        "export_tmx_from_json", target_tmx, "target_tmx", source_json, "source_json"
    )


@names_output("target_tmx")
def _export_from_json(
    source_json: Any, target_tmx: Any, resolve_placeholders: bool, cancellation: Any
) -> None:
    _export(
        stream_json_dump(source_json),
        target_tmx,
        resolve_placeholders,
        cancellation,
    )


def _export_from_json_checked_by_caller(source_json: Any, target_tmx: Any) -> None:
    """The quick conversion of a JSON document dump to TMX, its paths checked by the caller:
    an output that is the dump refused first, placeholders resolved as the exporter's
    default."""
    _refuse_output_over_source(source_json=source_json, target_tmx=target_tmx)
    _export_from_json(
        source_json=source_json,
        target_tmx=target_tmx,
        resolve_placeholders=True,
        cancellation=None,
    )


_checks = writing_checkers(__name__)


# export_tmx, export_tmx_async and export_tmx_from_json, made from the writer rows of
# pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_tmx", "export_tmx_from_json")
def export_tmx(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as TMX 1.4."""
    _checks.export_tmx(document, filepath, resolve_placeholders)
    from pavix._reading.native_gateway import written_natively

    if resolve_placeholders and written_natively(document, filepath, "tmx"):
        return None
    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_tmx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_tmx`` on a cancellable worker thread."""
    _checks.export_tmx_async(document, filepath, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


def export_tmx_from_json(
    source_json: Any, target_tmx: Any, *, resolve_placeholders: bool = True
) -> None:
    """Writes a JSON document dump as TMX, reading its units lazily."""
    _checks.export_tmx_from_json(source_json, target_tmx, resolve_placeholders)
    _refuse_output_over_source(source_json=source_json, target_tmx=target_tmx)
    _export_from_json(
        source_json=source_json,
        target_tmx=target_tmx,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


# End of the functions made from the rows.
public_home("pavix.exporters.tmx", export_tmx, export_tmx_async, export_tmx_from_json)
