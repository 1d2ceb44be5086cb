"""DOCX regeneration: the original package rewritten with the translations, by the Office
reinsertion, which refuses a translation the package has no place for."""

import os
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.office.signature_types import OfficeExportResult
from pavix._operation_records import writing_checkers
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_docx", "regen_docx_async"]


_checks = writing_checkers(__name__)


# regen_docx and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("docx")
def regen_docx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    _checks.regen_docx(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _BACKEND
    from pavix._formats._shared.regeneration import _unplaced_refusal
    from pavix._output.output_guard import refuse_regeneration_over_read_file

    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return _BACKEND.reinsert_unchecked(
        document=document,
        output=output_path,
        file_format="docx",
        source_document=original_filepath,
        target_locale=target_locale,
        options=None,
        resolve_placeholders=resolve_placeholders,
        _refuse_unplaced=_unplaced_refusal("DOCX", original_filepath),
    )


@_coroutine_function
def regen_docx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_docx_async(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async
    from pavix._formats._shared.regeneration import _unplaced_refusal
    from pavix._output.output_guard import refuse_regeneration_over_read_file

    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return _reinsert_unchecked_async(
        document=document,
        output=output_path,
        file_format="docx",
        source=original_filepath,
        target_locale=target_locale,
        options=None,
        resolve_placeholders=resolve_placeholders,
        refuse_unplaced=_unplaced_refusal("DOCX", original_filepath),
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_docx, regen_docx_async)
