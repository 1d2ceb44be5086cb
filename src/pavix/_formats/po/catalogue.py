"""A document read from a gettext catalogue, written as TMX or XLIFF by the writer that keeps
its PO data (contexts, references, flags, comments, previous strings, plural groups, the
header, fuzzy as a state that is not final): the one the native PO conversion uses, so that
the way back to PO restores the catalogue. A streamed document takes the same writer, its
entries spooled to disk as its units come, and gives the same file."""

from __future__ import annotations

import os
from functools import partial
from pathlib import Path
from typing import Any

from pavix import _nativeformat
from pavix._closing import close_iterator
from pavix._output.atomic import AsyncExportCancelled, _make_parent_directory, raise_if_cancelled
from pavix._reading import native_gateway as _native_gateway
from pavix.data.structure import BaseStructure, StreamingStructure


def _write_stream(
    document: StreamingStructure,
    filepath: Any,
    output_format: str,
    resolve_placeholders: bool,
    cancellation: Any,
) -> bool:
    check = None if cancellation is None else partial(raise_if_cancelled, cancellation)
    path = Path(filepath)
    _make_parent_directory(path.parent)
    items = iter(document.items)
    try:
        written = _nativeformat.export_po_interchange_stream(
            document, items, os.fspath(path), output_format, check, resolve_placeholders
        )
    except BaseException:
        close_iterator(items)
        raise
    if written is None:
        return False  # declined before taking a unit: the ordinary writer takes the stream
    close_iterator(items)
    return True


def write_po_catalogue(
    document: Any, filepath: Any, output_format: str, resolve_placeholders: bool, cancellation: Any
) -> bool:
    """Whether the document was written; False leaves it to the ordinary writer (a document
    that did not come from PO, or one with several target locales and none chosen)."""
    if document.extensions.get("input_format") != "po":
        return False
    try:
        raise_if_cancelled(cancellation)  # a cancelled run ends quietly, target untouched
        if type(document) is StreamingStructure:
            return _write_stream(
                document, filepath, output_format, resolve_placeholders, cancellation
            )
    except AsyncExportCancelled:
        return True
    if type(document) is not BaseStructure:
        return False
    check = None if cancellation is None else partial(raise_if_cancelled, cancellation)
    try:
        written = _native_gateway.base_po_interchange_export(
            document, filepath, output_format, resolve_placeholders, check
        )
    except AsyncExportCancelled:
        return True  # a cancelled run ends quietly, target untouched
    return written is not None
