"""The faces of the office facade, made from the rows: ``OfficeBackend``'s reading methods and
the import, stream and export functions of DOCX and PPTX (``pavix.office``), each handing its
arguments to the bodies of ``importing`` and ``exporting``; nothing else is written here."""

from __future__ import annotations

import os
from collections.abc import Iterator
from typing import Any

from pavix import _operation_records
from pavix._formats._shared.office.documents import _base_language as _base_language
from pavix._formats._shared.office.exporting import OfficeWriting
from pavix._formats._shared.office.importing import OfficeReading
from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions, OfficeImportOptions
from pavix._formats._shared.office.process import _use_worker as _use_worker
from pavix._formats._shared.office.signature_types import (  # noqa: F401 -- OfficeSource: in the annotations
    OfficeSource,
    export_annotations,
)
from pavix._formats._shared.office.source import _materialize_source as _materialize_source
from pavix._formats._shared.office.units import ExtractItem
from pavix._formats._shared.office.units import _OfficeUnit as _OfficeUnit
from pavix._formats._shared.office.units import _with_adjacent_context as _with_adjacent_context
from pavix._formats._shared.office.units import (
    _with_adjacent_context_items as _with_adjacent_context_items,
)
from pavix._public_home import public_home
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import DEFAULT_PROJECTION as DEFAULT_PROJECTION
from pavix._reading.projection import (
    PlaceholderSyntaxes,
    ProjectionOptions,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

# The names imported "as" themselves are the helpers this module's public path
# (``pavix.office.backend``) has always offered beside the faces.

__all__ = [
    "export_docx",
    "export_docx_async",
    "export_pptx",
    "export_pptx_async",
    "import_docx",
    "import_docx_async",
    "import_pptx",
    "import_pptx_async",
    "stream_docx",
    "stream_pptx",
]


class OfficeBackend(OfficeReading, OfficeWriting):
    """The office import facade: one instance, _BACKEND, serves every call."""

    # The reading forms, one row each; each hands its arguments by name to the private method
    # of the same name that does the work (the extraction stays a generator).
    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     {
    #         **row,
    #         "parameters": (*row["parameters"], _operations.OFFICE_BACKEND_PROJECTION),
    #         "doc": None,
    #         "body": ("yield from " if row["name"] == "extract" else "return ")
    #         + f"type(self)._{row['name']}("
    #         + ", ".join(
    #             f"{parameter[0]}={parameter[0]}"
    #             for parameter in (
    #                 *row["parameters"],
    #                 _operations.OFFICE_BACKEND_PROJECTION,
    #                 *row["keywords"],
    #             )
    #         )
    #         + ")",
    #     }
    #     for row in _operations.OFFICE_BACKEND_READS
    # ]
    def extract(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        projection: ProjectionOptions | None = None,
        *,
        _consumed_on_this_thread: bool = True,
    ) -> Iterator[ExtractItem]:
        yield from type(self)._extract(
            self=self,
            source=source,
            file_format=file_format,
            source_locale=source_locale,
            target_locale=target_locale,
            options=options,
            projection=projection,
            _consumed_on_this_thread=_consumed_on_this_thread,
        )

    def stream(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        progress: bool = False,
        projection: ProjectionOptions | None = None,
    ) -> StreamingStructure:
        return type(self)._stream(
            self=self,
            source=source,
            file_format=file_format,
            source_locale=source_locale,
            target_locale=target_locale,
            options=options,
            progress=progress,
            projection=projection,
        )

    def extract_async(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        projection: ProjectionOptions | None = None,
    ) -> AsyncExtractionBridge[ExtractItem]:
        return type(self)._extract_async(
            self=self,
            source=source,
            file_format=file_format,
            source_locale=source_locale,
            target_locale=target_locale,
            options=options,
            projection=projection,
        )

    def import_document(
        self,
        source: Any,
        file_format: str,
        source_locale: str,
        target_locale: str | None,
        options: Any = None,
        progress: bool = True,
        projection: ProjectionOptions | None = None,
    ) -> BaseStructure:
        return type(self)._import_document(
            self=self,
            source=source,
            file_format=file_format,
            source_locale=source_locale,
            target_locale=target_locale,
            options=options,
            progress=progress,
            projection=projection,
        )

    # End of the functions made from the rows.


_BACKEND = OfficeBackend()
# What the DOCX and PPTX readers, writers and regenerations of ``pavix._formats`` reach.
read_checked_by_caller = _BACKEND.read
_reinsert_unchecked_async = _BACKEND.reinsert_unchecked_async


# import_docx, stream_docx, import_docx_async and the same of PPTX: each checks its arguments
# once, by its row, and reads with the projection options made into one record.
_checks = _operation_records.office_checkers()


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["docx", "pptx"],
#     {
#         "import": "BaseStructure",
#         "stream": "StreamingStructure",
#         "async": "AsyncExtractionBridge[ExtractItem]",
#     },
#     docs={
#         "import": "The {FORMAT} package as an in-memory document.",
#         "stream": (
#             "The {FORMAT} package as a lazy document; the package is read when its items are."
#         ),
#         "async": "The {FORMAT} package's units for an event loop, read on worker threads.",
#     },
#     first=_operations.OFFICE_FACADE_SOURCE,
#     annotations={"options": "OfficeImportOptions | None"},
#     inner="_BACKEND.read",
#     leading=("{name}", "{form}"),
# )
def import_docx(
    source: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The DOCX package as an in-memory document."""
    _checks.import_docx(
        source,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _BACKEND.read(
        "docx",
        "import",
        source=source,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def stream_docx(
    source: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The DOCX package as a lazy document; the package is read when its items are."""
    _checks.stream_docx(
        source,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _BACKEND.read(
        "docx",
        "stream",
        source=source,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_docx_async(
    source: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The DOCX package's units for an event loop, read on worker threads."""
    _checks.import_docx_async(
        source,
        source_locale,
        target_locale,
        options,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _BACKEND.read(
        "docx",
        "async",
        source=source,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_pptx(
    source: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The PPTX package as an in-memory document."""
    _checks.import_pptx(
        source,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _BACKEND.read(
        "pptx",
        "import",
        source=source,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def stream_pptx(
    source: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The PPTX package as a lazy document; the package is read when its items are."""
    _checks.stream_pptx(
        source,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _BACKEND.read(
        "pptx",
        "stream",
        source=source,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_pptx_async(
    source: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The PPTX package's units for an event loop, read on worker threads."""
    _checks.import_pptx_async(
        source,
        source_locale,
        target_locale,
        options,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _BACKEND.read(
        "pptx",
        "async",
        source=source,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


# End of the functions made from the rows.


# export_docx, export_docx_async and the same of PPTX.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.office_export_functions(
#     "return {await}_BACKEND.export{form}({name!r}, document=document, output=output, "
#     "source=source_{name}, target_locale=target_locale, options=options, "
#     "resolve_placeholders=resolve_placeholders)",
#     returns="OfficeExportResult",
#     annotations={**export_annotations("docx"), **export_annotations("pptx")},
# )
def export_docx(
    document: BaseStructure | StreamingStructure,
    output: str | os.PathLike[str],
    *,
    source_docx: OfficeSource | None = None,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """Writes the document's translations into a copy of its DOCX package."""
    return _BACKEND.export(
        "docx",
        document=document,
        output=output,
        source=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


async def export_docx_async(
    document: BaseStructure | StreamingStructure,
    output: str | os.PathLike[str],
    *,
    source_docx: OfficeSource | None = None,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """``export_docx`` on a worker thread; cancelling the caller stops it cleanly."""
    return await _BACKEND.export_async(
        "docx",
        document=document,
        output=output,
        source=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


def export_pptx(
    document: BaseStructure | StreamingStructure,
    output: str | os.PathLike[str],
    *,
    source_pptx: OfficeSource | None = None,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """Writes the document's translations into a copy of its PPTX package."""
    return _BACKEND.export(
        "pptx",
        document=document,
        output=output,
        source=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


async def export_pptx_async(
    document: BaseStructure | StreamingStructure,
    output: str | os.PathLike[str],
    *,
    source_pptx: OfficeSource | None = None,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """``export_pptx`` on a worker thread; cancelling the caller stops it cleanly."""
    return await _BACKEND.export_async(
        "pptx",
        document=document,
        output=output,
        source=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.


# Named, printed and pickled under the public path they have always had.
public_home("pavix.office.backend", *(globals()[name] for name in __all__))
