"""The DOCX exporter: the office package rewriter reached through the export functions."""

from __future__ import annotations

from typing import Any

from pavix._formats._shared.public_home import public_home
from pavix.office import export_docx as _export_docx
from pavix.office import export_docx_async as _export_docx_async

__all__ = ["export_docx", "export_docx_async"]


def export_docx(
    document: Any,
    filepath: Any,
    source_docx: Any = None,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    """Writes the document's translations into a copy of its DOCX package."""
    return _export_docx(
        document,
        filepath,
        source_docx=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


async def export_docx_async(
    document: Any,
    filepath: Any,
    source_docx: Any = None,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_docx`` on a worker thread; cancelling the caller stops it cleanly."""
    return await _export_docx_async(
        document,
        filepath,
        source_docx=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.docx", export_docx, export_docx_async)
