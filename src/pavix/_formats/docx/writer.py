"""The DOCX exporter: the office package rewriter reached through the export functions."""

import os
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.office.signature_types import (
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
)
from pavix._operation_records import writing_checkers
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_docx", "export_docx_async"]


_checks = writing_checkers(__name__)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_docx")
def export_docx(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """Writes the document's translations into a copy of its DOCX package."""
    _checks.export_docx(
        document, filepath, source_docx, target_locale, options, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _BACKEND
    from pavix._output.output_guard import refuse_export_over_read_file

    refuse_export_over_read_file(document, filepath, "source_docx", source_docx, office=True)
    return _BACKEND.reinsert_unchecked(
        document=document,
        output=filepath,
        file_format="docx",
        source_document=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


@_coroutine_function
def export_docx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_docx`` on a worker thread; cancelling the caller stops it cleanly."""
    _checks.export_docx_async(
        document, filepath, source_docx, target_locale, options, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async
    from pavix._output.output_guard import refuse_export_over_read_file

    refuse_export_over_read_file(document, filepath, "source_docx", source_docx, office=True)
    return _reinsert_unchecked_async(
        document=document,
        output=filepath,
        file_format="docx",
        source=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.docx", *(globals()[name] for name in __all__))
