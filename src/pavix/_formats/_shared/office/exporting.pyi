# Written from pavix/_formats/_shared/office/exporting.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import Any

from pavix._formats._shared.office.models import OfficeExportResult as OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions as OfficeExportOptions
from pavix.data.structure import BaseStructure as BaseStructure
from pavix.data.structure import StreamingStructure as StreamingStructure

class OfficeWriting:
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
    ) -> OfficeExportResult: ...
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
    ) -> OfficeExportResult: ...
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
    ) -> OfficeExportResult: ...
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
    ) -> OfficeExportResult: ...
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
    ) -> OfficeExportResult: ...
