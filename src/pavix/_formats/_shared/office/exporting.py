"""The office facade's writing: the document's translations put into a copy of its source
package, by the worker or the built-in rewriter, blocking or on a cancellable worker thread."""

from __future__ import annotations

import os
from collections.abc import Callable
from typing import Any

from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions
from pavix._formats._shared.office.rewrite import _write_output
from pavix._formats._shared.office.source import _materialize_source
from pavix._operation_records import office_reinsertion
from pavix._output.atomic import raise_if_cancelled, run_cancellable_export
from pavix._output.output_failures import RefusedUnitError, refusal_naming
from pavix._output.output_guard import refuse_output_over_source
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.data.targets import select_target
from pavix.export_projection import prepare_document_checked_by_caller

# The check of what a reinsertion is handed: ``OfficeBackend.reinsert`` and the exports of
# ``pavix.office`` (the write and regeneration functions check by their own records).
_reinsertion_checker = office_reinsertion().checker


class OfficeWriting:
    """The writing half of the office facade: the checked and unchecked reinsertion, and the
    exports of ``pavix.office`` made of them."""

    def reinsert(
        self,
        document: BaseStructure | StreamingStructure,
        output: Any,
        file_format: str,
        source_document: Any = None,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        *,
        resolve_placeholders: bool = True,
        _cancellation: Any = None,
        _refuse_unplaced: Callable[[str], BaseException] | None = None,
    ) -> OfficeExportResult:
        """Checks the arguments, then ``reinsert_unchecked`` with them."""
        _reinsertion_checker(
            document, target_locale, options, resolve_placeholders=resolve_placeholders
        )
        return self.reinsert_unchecked(
            document,
            output,
            file_format,
            source_document,
            target_locale,
            options,
            resolve_placeholders=resolve_placeholders,
            _cancellation=_cancellation,
            _refuse_unplaced=_refuse_unplaced,
        )

    def reinsert_unchecked(
        self,
        document: BaseStructure | StreamingStructure,
        output: Any,
        file_format: str,
        source_document: Any = None,
        target_locale: str | None = None,
        options: OfficeExportOptions | None = None,
        *,
        resolve_placeholders: bool = True,
        _cancellation: Any = None,
        _refuse_unplaced: Callable[[str], BaseException] | None = None,
    ) -> OfficeExportResult:
        """Puts the document's translations into a copy of its source package; the arguments
        are checked already (the write and regeneration functions check them at the call).
        With ``_refuse_unplaced`` (a regeneration) a translation the package has no place for
        fails the run with ``_refuse_unplaced(unit_id)``, where an export counts it as extra;
        the worker cannot name that unit, so the built-in rewriter does the work then."""
        raise_if_cancelled(_cancellation)
        if options is None:
            options = OfficeExportOptions()
        allow_worker_reinsertion = type(document) is BaseStructure and _refuse_unplaced is None
        source = source_document if source_document else _source_document_from_extensions(document)
        if source is None:
            raise make_error(
                ErrorCode.export_requires_source_document_extensions_source,
                str(file_format).upper(),
                file_format,
            )
        refuse_output_over_source(
            ("regen_" if _refuse_unplaced else "export_") + str(file_format),
            output,
            "output",
            source,
            "source_" + str(file_format),
        )
        selected = _selected_document(document, target_locale)
        # A translation that cannot place its unit's inline codes is named with the source.
        file = os.fsdecode(source) if isinstance(source, (str, os.PathLike)) else None
        prepared = prepare_document_checked_by_caller(selected, resolve_placeholders, file)
        try:
            with _materialize_source(source, options, _cancellation) as material:
                return _write_output(
                    prepared,
                    output,
                    file_format,
                    material,
                    options,
                    target_locale,
                    _cancellation,
                    allow_worker_reinsertion,
                    _refuse_unplaced,
                )
        except RefusedUnitError as error:
            # Refused while the translations were read or put in, before the output was made.
            named = os.fspath(output) if isinstance(output, (str, os.PathLike)) else output
            raise refusal_naming(
                ErrorCode.office_nothing_written_refused_unit, named, error
            ) from None

    def export(
        self,
        file_format: str,
        /,
        *,
        document: Any,
        output: Any,
        source: Any,
        target_locale: str | None,
        options: OfficeExportOptions | None,
        resolve_placeholders: bool,
    ) -> OfficeExportResult:
        """The export of ``file_format`` through the facade, which checks its arguments."""
        return self.reinsert(
            document,
            output,
            file_format,
            source,
            target_locale,
            options,
            resolve_placeholders=resolve_placeholders,
        )

    async def export_async(
        self,
        file_format: str,
        /,
        *,
        document: Any,
        output: Any,
        source: Any,
        target_locale: str | None,
        options: OfficeExportOptions | None,
        resolve_placeholders: bool,
    ) -> OfficeExportResult:
        """``export`` on a worker thread that cancelling the caller stops cleanly; the
        arguments are checked first, here."""
        _reinsertion_checker(
            document, target_locale, options, resolve_placeholders=resolve_placeholders
        )
        return await self.reinsert_unchecked_async(
            document, output, file_format, source, target_locale, options, resolve_placeholders
        )

    async def reinsert_unchecked_async(
        self,
        document: Any,
        output: Any,
        file_format: str,
        source: Any,
        target_locale: str | None,
        options: OfficeExportOptions | None,
        resolve_placeholders: bool,
        refuse_unplaced: Callable[[str], BaseException] | None = None,
    ) -> OfficeExportResult:
        """``reinsert_unchecked`` on a cancellable worker thread."""

        def work(cancellation: Any) -> OfficeExportResult:
            return self.reinsert_unchecked(
                document,
                output,
                file_format,
                source,
                target_locale,
                options,
                resolve_placeholders=resolve_placeholders,
                _cancellation=cancellation,
                _refuse_unplaced=refuse_unplaced,
            )

        result = await run_cancellable_export(work)
        if not isinstance(result, OfficeExportResult):
            raise make_error(ErrorCode.office_export_returned, type(result).__name__)
        return result


def _selected_document(
    document: BaseStructure | StreamingStructure, target_locale: str | None
) -> BaseStructure | StreamingStructure:
    """An in-memory document narrowed to the requested locale when it is one of its targets."""
    if (
        type(document) is BaseStructure
        and target_locale
        and target_locale in document.target_locales
    ):
        return select_target(document, target_locale)
    return document


def _source_document_from_extensions(document: BaseStructure | StreamingStructure) -> str | None:
    value = document.extensions.get("source_file")
    if value is not None and not isinstance(value, str):
        raise make_error(ErrorCode.document_extensions_source_file_must_str)
    return value
