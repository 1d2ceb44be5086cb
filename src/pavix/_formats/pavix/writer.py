"""The interchange exporter: documents written as ".pavix" text through the native writer.

The native writer stages the output beside the target in a file without a name and publishes
it onto the target only once everything is written and synced; a cancellation that comes
before then leaves the target as it was and nothing behind.
"""

import os
from pathlib import Path
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._operation_records import writing_checkers
from pavix._output.atomic import _make_parent_directory
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.data.targets import abort_quietly, open_interchange_writer
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.pavixcore import records as _records

__all__ = ["export_pavix", "export_pavix_async"]

Structure = BaseStructure | StreamingStructure


class _AsyncExportCancelled(Exception):
    """Ends a cancelled run inside ``_export_pavix``; never leaves it."""


def _cancel_requested(cancellation: Any) -> bool:
    if cancellation is None:
        return False
    flag = cancellation.is_set()
    _records.expect(flag, bool, "bool")
    return flag


# ---------------------------------------------------------------------------------------
# Exporter


def _raise_if_cancelled(cancellation: Any) -> None:
    if _cancel_requested(cancellation):
        raise _AsyncExportCancelled


def _iter_items(document: Structure) -> Any:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _export_pavix(document: Structure, filepath: Any, cancellation: Any) -> None:
    """Writes the document's units as the writers' rule reads them; a cancelled run ends
    without an error and with nothing written (callers report the cancellation through the
    shared helper)."""
    path = Path(filepath)
    try:
        _make_parent_directory(path.parent)
    except BaseException:
        _close_iterator(iter(_iter_items(document)))
        raise
    _write_pavix(document, os.fspath(path), cancellation)


def _write_pavix(document: Structure, output: str | int, cancellation: Any) -> None:
    """``_export_pavix`` into `output`: a path, or the descriptor of a spool file the caller
    keeps (the units go straight into it)."""
    iterator = iter(_iter_items(document))
    try:
        writer = open_interchange_writer(output, document)
        try:
            for item in iterator:
                if type(item) is not tuple or len(item) != 2:
                    _records.expect(item, (), "tuple[str, pavix.data.structure.Data]")
                unit_id, unit = item
                _records.expect(unit_id, str, "str")
                _records.expect(unit, Data, "pavix.data.structure.Data")
                _raise_if_cancelled(cancellation)
                # The file keeps no trace of which translation a caller edited: a unit's two
                # translations of a locale are settled by the writers' rule first.
                writer._write_settled(unit_id, unit, document.target_locale)
            _raise_if_cancelled(cancellation)
            writer._finish()  # written and synced, not yet on the target
            _raise_if_cancelled(cancellation)
            writer.close()
        except _AsyncExportCancelled:
            abort_quietly(writer)
        except BaseException:
            abort_quietly(writer)
            raise
    finally:
        _close_iterator(iterator)


@names_output("filepath")
def _export(
    document: Structure, filepath: Any, resolve_placeholders: bool, cancellation: Any
) -> None:
    # The interchange file keeps a unit as it is held: the codes its edited texts left out too.
    projected = prepare_document_checked_by_caller(
        document, resolve_placeholders, keep_unplaced_codes=True
    )
    _export_pavix(projected, filepath, cancellation)


_checks = writing_checkers(__name__)


# export_pavix and export_pavix_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_pavix")
def export_pavix(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as an interchange text file, atomically."""
    _checks.export_pavix(document, filepath, resolve_placeholders)
    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_pavix_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_pavix`` on a worker thread; cancelling the wait stops the worker, leaves the
    old target and raises the cancellation once the worker has stopped. The arguments are
    checked at the call."""
    _checks.export_pavix_async(document, filepath, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


# End of the functions made from the rows.
public_home("pavix.exporters.pavix", export_pavix, export_pavix_async)
