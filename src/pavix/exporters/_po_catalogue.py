"""A document read from a gettext catalogue, written as TMX or XLIFF by the writer that keeps
its PO data (contexts, references, flags, comments, previous strings, plural groups, the
header, fuzzy as a state that is not final): the one the native PO conversion uses, so that
the way back to PO restores the catalogue."""

from __future__ import annotations

from typing import Any

from pavix.data.structure import BaseStructure
from pavix.io.atomic import AsyncExportCancelled, raise_if_cancelled


def write_po_catalogue(
    document: Any, filepath: Any, output_format: str, resolve_placeholders: bool, cancellation: Any
) -> bool:
    """Whether the document was written; False leaves it to the ordinary writer (a streamed
    document, or one that did not come from PO)."""
    if type(document) is not BaseStructure or document.extensions.get("input_format") != "po":
        return False
    from pavix._reading.native_gateway import try_native_base_po_interchange_export

    try:
        raise_if_cancelled(cancellation)  # a cancelled run ends quietly, target untouched
    except AsyncExportCancelled:
        return True
    written = try_native_base_po_interchange_export(
        document, filepath, output_format, resolve_placeholders
    )
    return written is not None
