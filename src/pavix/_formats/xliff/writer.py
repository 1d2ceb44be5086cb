"""The XLIFF 1.2 exporter: one `file` element for a document with a target locale, one per
target locale for a document without one (a document in memory written once per locale as it
is, a stream split per locale through spool files first), or one per run of units of the same
resource. The native XLIFF writer writes unit by unit and replaces the target
only when the whole file is written."""

import os
from collections.abc import Mapping
from pathlib import Path
from typing import Any, Protocol

from pavix import _nativeformat
from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.json_dump import stream_json_dump
from pavix._formats._shared.locale_outputs import check_safe_locales
from pavix._formats.po.catalogue import write_po_catalogue
from pavix._operation_records import writing_checkers
from pavix._output.atomic import AsyncExportCancelled, _make_parent_directory, raise_if_cancelled
from pavix._output.output_failures import names_output
from pavix._output.output_guard import refuse_output_over_source
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.data.targets import StreamingTargetSplit, locale_views, split_targets
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.pavixcore import records as _records
from pavix.pavixcore import target_clone as _target_clone

__all__ = [
    "export_xliff",
    "export_xliff_async",
    "export_xliff_from_json",
    "export_xliff_from_json_async",
    "export_xliff_targets",
    "export_xliff_targets_async",
]

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
NSMAP = {None: XLIFF_NS}

Structure = BaseStructure | StreamingStructure


class _Closable(Protocol):
    def close(self) -> None: ...


def _iter_items(document: Structure) -> Any:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _write(
    documents: list[Structure],
    filepath: Any,
    group_by_resource: bool,
    cancellation: Any,
    projection: bool | None = None,
):
    """Writes the documents into one file; a cancelled run ends quietly, target untouched."""
    path = Path(filepath)
    entries = []
    try:
        for document in documents:
            entries.append((document, iter(_iter_items(document))))
        raise_if_cancelled(cancellation)  # a run cancelled before it starts creates nothing
        _make_parent_directory(path.parent)
        written = _nativeformat.write_xliff_documents(
            entries, os.fspath(path), group_by_resource, cancellation, projection
        )
        if written is None:
            raise AsyncExportCancelled
    except AsyncExportCancelled:
        pass
    finally:
        failure = None
        for _document, items in entries:
            try:
                _close_iterator(items)
            except BaseException as error:  # the first close failure is the one reported
                failure = failure or error
        if failure is not None:
            raise failure


def _export_xliff_single(
    document: Structure, filepath: Any, group_by_resource: bool, cancellation: Any
) -> None:
    _write([document], filepath, group_by_resource, cancellation)


def _export_xliff_targets(
    documents: Mapping[str, Structure],
    filepath: Any,
    group_by_resource: bool,
    cancellation: Any,
    projection: bool | None = None,
) -> None:
    # Also the locales only the units carry: every one becomes a file element.
    check_safe_locales(
        documents, error_text(ErrorCode.unsafe_target_locale_opening, "XLIFF output")
    )
    _write(list(documents.values()), filepath, group_by_resource, cancellation, projection)


def _export_xliff(
    document: Structure, filepath: Any, group_by_resource: bool, cancellation: Any
) -> None:
    if document.target_locale is None and type(document) is BaseStructure:
        documents = split_targets(document)
        if documents:
            _export_xliff_targets(documents, filepath, group_by_resource, cancellation)
            return
    elif document.target_locale is None:
        try:
            split = StreamingTargetSplit(document, _cancellation=cancellation)
            with split as documents:
                if documents:
                    _export_xliff_targets(documents, filepath, group_by_resource, cancellation)
                else:
                    source = split._source_stream()
                    _export_xliff_single(source, filepath, group_by_resource, cancellation)
        except AsyncExportCancelled:
            pass
        return
    _export_xliff_single(document, filepath, group_by_resource, cancellation)


def _needs_no_split(document: Structure) -> bool:
    """An in-memory document naming no target locale, whose units hold no per-locale target,
    is written whole: splitting it by locale (through spool files) would give no file of its
    own. A streamed document is known only once read, so it takes the split."""
    return (
        type(document) is BaseStructure
        and not document.target_locales
        and _target_clone.units_hold_targets(document.data) is False
    )


def _prepared(document: Structure, resolve_placeholders: bool) -> StreamingStructure:
    return prepare_document_checked_by_caller(document, resolve_placeholders)


@names_output("filepath")
def _export(document, filepath, group_by_resource, resolve_placeholders, cancellation) -> None:
    if not group_by_resource and write_po_catalogue(
        document, filepath, "xliff", resolve_placeholders, cancellation
    ):
        return
    if document.target_locale is not None or _needs_no_split(document):
        # One file: the native writer applies the export projection to each unit it takes.
        _write([document], filepath, group_by_resource, cancellation, resolve_placeholders)
        return
    if type(document) is BaseStructure:
        # A document in memory is written once per locale as it is: the native writer picks
        # each unit's translation for the locale and projects it as it takes it. No unit is
        # copied, no spool file written.
        documents = locale_views(document)
        if documents:
            _export_xliff_targets(
                documents, filepath, group_by_resource, cancellation, resolve_placeholders
            )
        else:
            _write([document], filepath, group_by_resource, cancellation, resolve_placeholders)
        return
    _export_xliff(
        _prepared(document, resolve_placeholders), filepath, group_by_resource, cancellation
    )


@names_output("filepath")
def _export_targets(documents, filepath, group_by_resource, resolve_placeholders, cancellation):
    prepared = {
        locale: _prepared(document, resolve_placeholders) for locale, document in documents.items()
    }
    _export_xliff_targets(prepared, filepath, group_by_resource, cancellation)


def _refuse_documents(documents: dict) -> None:
    """Refuses at the call a locale that is no text or a document that is not in memory."""
    for locale, document in documents.items():
        _records.expect(locale, str, "str")
        _records.expect(document, BaseStructure, "pavix.data.structure.BaseStructure")


def _json_stream(source_json: Any) -> StreamingStructure:
    return stream_json_dump(source_json)


def _refuse_output_over_source(source_json: Any, target_xliff: Any) -> None:
    refuse_output_over_source(
        "export_xliff_from_json", target_xliff, "target_xliff", source_json, "source_json"
    )


@names_output("target_xliff")
def _export_from_json(source_json, target_xliff, resolve_placeholders, cancellation) -> None:
    _export(_json_stream(source_json), target_xliff, False, resolve_placeholders, cancellation)


_checks = writing_checkers(__name__)


# export_xliff, export_xliff_targets, export_xliff_from_json and their asynchronous twins,
# made from the writer rows of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_xliff", "export_xliff_targets", "export_xliff_from_json")
def export_xliff(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as XLIFF 1.2."""
    _checks.export_xliff(document, filepath, group_by_resource, resolve_placeholders)
    from pavix._reading.native_gateway import written_natively

    if resolve_placeholders and written_natively(document, filepath, "xliff", group_by_resource):
        return None
    _export(
        document=document,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_xliff_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_xliff`` on a cancellable worker thread."""
    _checks.export_xliff_async(document, filepath, group_by_resource, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
    )


def export_xliff_targets(
    documents: dict[str, BaseStructure | StreamingStructure],
    filepath: str | os.PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> None:
    """Writes one document per target locale into one XLIFF 1.2 file."""
    _checks.export_xliff_targets(documents, filepath, group_by_resource, resolve_placeholders)
    _refuse_documents(documents=documents)
    _export_targets(
        documents=documents,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_xliff_targets_async(
    documents: dict[str, BaseStructure | StreamingStructure],
    filepath: str | os.PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_xliff_targets`` on a cancellable worker thread."""
    _checks.export_xliff_targets_async(documents, filepath, group_by_resource, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    _refuse_documents(documents=documents)
    return on_worker(
        _export_targets,
        documents=documents,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
    )


def export_xliff_from_json(
    source_json: Any, target_xliff: Any, *, resolve_placeholders: bool = True
) -> None:
    """Writes a JSON document dump as XLIFF 1.2, reading its units lazily."""
    _checks.export_xliff_from_json(source_json, target_xliff, resolve_placeholders)
    _refuse_output_over_source(source_json=source_json, target_xliff=target_xliff)
    _export_from_json(
        source_json=source_json,
        target_xliff=target_xliff,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_xliff_from_json_async(
    source_json: Any, target_xliff: Any, *, resolve_placeholders: bool = True
) -> Any:
    """``export_xliff_from_json`` on a cancellable worker thread."""
    _checks.export_xliff_from_json_async(source_json, target_xliff, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    _refuse_output_over_source(source_json=source_json, target_xliff=target_xliff)
    return on_worker(
        _export_from_json,
        source_json=source_json,
        target_xliff=target_xliff,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
public_home(
    "pavix.exporters.xliff",
    export_xliff,
    export_xliff_async,
    export_xliff_targets,
    export_xliff_targets_async,
    export_xliff_from_json,
    export_xliff_from_json_async,
)
