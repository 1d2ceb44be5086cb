"""The PPTX exporter: the office package rewriter reached through the export functions."""

from __future__ import annotations

from typing import Any

from pavix._formats._shared.public_home import public_home
from pavix.office import export_pptx as _export_pptx
from pavix.office import export_pptx_async as _export_pptx_async

__all__ = ["export_pptx", "export_pptx_async"]


def export_pptx(
    document: Any,
    filepath: Any,
    source_pptx: Any = None,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    """Writes the document's translations into a copy of its PPTX package."""
    return _export_pptx(
        document,
        filepath,
        source_pptx=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


async def export_pptx_async(
    document: Any,
    filepath: Any,
    source_pptx: Any = None,
    *,
    target_locale: str | None = None,
    options: Any = None,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_pptx`` on a worker thread; cancelling the caller stops it cleanly."""
    return await _export_pptx_async(
        document,
        filepath,
        source_pptx=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.pptx", export_pptx, export_pptx_async)
