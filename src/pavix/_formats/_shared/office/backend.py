"""The office import facade and the built-in DOCX and PPTX reader.

The reader itself (package checks, part selection, paragraph walk, unit ids) is native; this
module turns the caller's source into a file, chooses the backend, links neighbouring units
and wraps the units into documents.
"""

from __future__ import annotations

import contextlib
import hashlib
import os
import tempfile
from collections.abc import Callable, Iterable, Iterator
from pathlib import Path
from typing import Any, NamedTuple

from pavix import _api, _operations
from pavix._closing import close_iterator as _close_iterator
from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.native import attach_native_office_items
from pavix._formats._shared.office.options import OfficeExportOptions, OfficeImportOptions
from pavix._formats._shared.office.process import (
    _use_worker,
    extract_with_worker,
    extract_with_worker_iter,
)
from pavix._formats._shared.office.rewrite import _write_output
from pavix._formats._shared.office.runtime import load_runtime_info
from pavix._formats._shared.office.signature_types import (  # noqa: F401 -- OfficeSource: in the annotations
    OfficeSource,
    export_annotations,
)
from pavix._formats._shared.public_home import public_home
from pavix._formats._shared.writing_checks import checkers as _writing_checkers
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.options import _progress_bar as _console_progress_bar
from pavix._reading.projection import (
    DEFAULT_PROJECTION,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _project_items_with,
)
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    Data,
    StreamingStructure,
)
from pavix.data.targets import select_target
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.io._output_failures import _RefusedUnit, refusal_naming
from pavix.io.atomic import raise_if_cancelled, reopenable_path, run_cancellable_export
from pavix.io.output_guard import refuse_output_over_source
from pavix.io.source_fingerprint import source_fingerprint
from pavix.pavixcore import office as _engine
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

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

ExtractItem = tuple[str, Data]
_COPY_BUFFER_BYTES = 1048576
CONTENT_TYPES = "[Content_Types].xml"
_MACRO_PACKAGE_ERROR = "Macro-enabled Office packages are not supported"
DOCX_MAIN_TYPES = frozenset(
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}
)
PPTX_MAIN_TYPES = frozenset(
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"}
)
PRESENTATION_NS = "http://schemas.openxmlformats.org/presentationml/2006/main"
DRAWING_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"
WORD_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"
PPTX_METADATA_PROPERTIES = frozenset(
    {
        "category",
        "contentStatus",
        "coverage",
        "creator",
        "description",
        "identifier",
        "keywords",
        "language",
        "publisher",
        "relation",
        "rights",
        "source",
        "subject",
        "title",
        "type",
    }
)
_NATIVE_SYNTAX = {"docx": TagSyntax.DOCX, "pptx": TagSyntax.PPTX}


class _SourceFile(NamedTuple):
    """A source package available as a file for one operation."""

    path: Path
    fingerprint: str
    # The file status of a source given by path, taken before it was first read: compared
    # once the package is written, it tells a source saved meanwhile.
    status: tuple[int, int, int, int, int] | None = None


class _OfficeUnit(NamedTuple):
    """One extracted unit with the part it comes from."""

    unit_id: str
    data: Data
    part: str
    paragraph_index: int


# ---- source materialisation --------------------------------------------------------------


def _sha256_file(path: Path, limit: int, cancellation: Any) -> str:
    digest = hashlib.sha256()
    total = 0
    with open(path, "rb") as stream:
        while True:
            raise_if_cancelled(cancellation)
            chunk = stream.read(_COPY_BUFFER_BYTES)
            if not chunk:
                break
            total += len(chunk)
            if total > limit:
                raise make_error(ErrorCode.office_source_exceeds_max_compressed_bytes)
            digest.update(chunk)
    return "sha256:" + digest.hexdigest()


@contextlib.contextmanager
def _materialize_source(
    source: Any, options: Any, cancellation: Any = None
) -> Iterator[_SourceFile]:
    raise_if_cancelled(cancellation)
    limit = options.max_compressed_bytes
    if isinstance(source, (str, os.PathLike)):
        path = Path(source)
        status = source_fingerprint(path)
        yield _SourceFile(path, _sha256_file(path, limit, cancellation), status)
        return
    # An unnamed copy, read (by this process or the worker) through a path that opens its
    # descriptor: a killed process leaves nothing behind.
    with tempfile.TemporaryFile() as handle:
        digest = hashlib.sha256()
        if isinstance(source, (bytes, bytearray, memoryview)):
            if len(source) > limit:
                raise make_error(ErrorCode.office_source_exceeds_max_compressed_bytes)
            digest.update(source)
            handle.write(source)
        else:
            count = 0
            while True:
                raise_if_cancelled(cancellation)
                chunk = source.read(_COPY_BUFFER_BYTES)
                if not isinstance(chunk, bytes):
                    raise make_error(ErrorCode.office_source_streams_must_return_bytes)
                if not chunk:
                    break
                count += len(chunk)
                if count > limit:
                    raise make_error(ErrorCode.office_source_exceeds_max_compressed_bytes)
                digest.update(chunk)
                handle.write(chunk)
        handle.flush()
        raise_if_cancelled(cancellation)
        yield _SourceFile(Path(reopenable_path(handle)), "sha256:" + digest.hexdigest())


# ---- units -------------------------------------------------------------------------------


def _office_part(data: Data) -> str:
    part = data.extensions.get("office.part", "")
    if not isinstance(part, str):
        raise make_error(ErrorCode.office_part_must_str)
    return part


def _base_language(locale: str | None) -> str | None:
    if not locale:
        return None
    return locale.replace("_", "-").split("-", 1)[0].lower()


def _iter_extract_units(
    path: Path, file_format: str, fingerprint: str, options: Any
) -> Iterator[_OfficeUnit]:
    stream = _engine.UnitStream(os.fspath(path), file_format, fingerprint, options)
    try:
        yield from stream
    finally:
        stream.close()


def _with_adjacent_context(units: Iterable[_OfficeUnit | None]) -> Iterator[ExtractItem]:
    iterator = iter(units)
    try:
        previous = None
        current = _next_unit(iterator)
        while current is not None:
            following = _next_unit(iterator)
            if previous is not None and previous.part == current.part:
                current.data.previous_context = AdjacentContext(
                    previous.unit_id, previous.data.source
                )
            if following is not None and following.part == current.part:
                current.data.next_context = AdjacentContext(
                    following.unit_id, following.data.source
                )
            yield current.unit_id, current.data
            previous, current = current, following
    finally:
        _close_iterator(iterator)


def _next_unit(iterator: Iterator[Any]) -> _OfficeUnit | None:
    unit = next(iterator, None)
    if unit is not None and not isinstance(unit, _OfficeUnit):
        raise make_error(ErrorCode.office_units_must_officeunit_records)
    return unit


def _with_adjacent_context_items(
    items: Iterator[ExtractItem | None], fingerprint: str
) -> Iterator[ExtractItem]:
    try:
        previous = None
        current = _next_item(items)
        while current is not None:
            following = _next_item(items)
            unit_id, data = current
            fingerprint_now = data.extensions.setdefault("office.source_fingerprint", fingerprint)
            if not isinstance(fingerprint_now, str):
                raise make_error(ErrorCode.office_source_fingerprint_must_str)
            part = _office_part(data)
            if previous is not None and _office_part(previous[1]) == part:
                data.previous_context = AdjacentContext(previous[0], previous[1].source)
            if following is not None and _office_part(following[1]) == part:
                data.next_context = AdjacentContext(following[0], following[1].source)
            yield unit_id, data
            previous, current = current, following
    finally:
        _close_iterator(items)


def _next_item(iterator: Iterator[Any]) -> ExtractItem | None:
    item = next(iterator, None)
    if item is None:
        return None
    if not (
        isinstance(item, tuple)
        and len(item) == 2
        and isinstance(item[0], str)
        and isinstance(item[1], Data)
    ):
        raise make_error(ErrorCode.office_items_must_pairs_unit_id)
    return item


# ---- the facade --------------------------------------------------------------------------


def _project_office_items(
    items: Iterable[ExtractItem], file_format: str, projection: ProjectionOptions
) -> Iterator[ExtractItem]:
    native_syntax = _NATIVE_SYNTAX.get(file_format)
    if native_syntax is None:
        raise make_error(ErrorCode.unsupported_office_format, str(file_format))
    return _project_items_with(items, projection, native_syntax)


def _recorded_source_file(source: Any) -> str:
    """The caller's path as the document records it: the path made of it, in normal form
    (repeated separators, "." segments and a trailing separator gone; ".." kept, since it may
    pass through a symbolic link); empty for bytes and streams."""
    return os.fspath(Path(source)) if isinstance(source, (str, os.PathLike)) else ""


def _document_extensions(*, file_format: str, fingerprint: str, source_file: str) -> dict[str, str]:
    runtime = load_runtime_info()
    extensions = {
        "input_format": file_format,
        "office.worker_version": runtime.worker_version,
        "office.protocol_version": f"{runtime.protocol_major}.{runtime.protocol_minor}",
    }
    if fingerprint:
        extensions["office.source_fingerprint"] = fingerprint
    if source_file:
        extensions["source_file"] = source_file
    if runtime.openxml_sdk_version:
        extensions["office.openxml_sdk_version"] = runtime.openxml_sdk_version
    return extensions


def _progress_bar(file_format: str) -> Any:
    return _console_progress_bar("Parsing " + file_format.upper())


def _with_progress(items: Iterator[ExtractItem], file_format: str) -> Iterator[ExtractItem]:
    bar = _progress_bar(file_format)
    try:
        for item in items:
            bar.update(1)
            yield item
    finally:
        bar.close()
        _close_iterator(items)


class OfficeBackend:
    """The office import facade: one instance, _BACKEND, serves every call."""

    def _extract(
        self,
        source,
        file_format,
        source_locale,
        target_locale,
        options,
        projection,
        _consumed_on_this_thread,
    ):
        options = OfficeImportOptions() if options is None else options
        projection = DEFAULT_PROJECTION if projection is None else projection
        with _materialize_source(source, options) as materialised:
            if _use_worker():
                units = _with_adjacent_context_items(
                    extract_with_worker_iter(
                        materialised.path,
                        file_format,
                        source_locale,
                        target_locale,
                        options,
                        consumed_on_this_thread=_consumed_on_this_thread,
                    ),
                    materialised.fingerprint,
                )
            else:
                units = _with_adjacent_context(
                    _iter_extract_units(
                        materialised.path, file_format, materialised.fingerprint, options
                    )
                )
            try:
                projected = _project_office_items(units, file_format, projection)
            except BaseException:
                _close_iterator(units)
                raise
            try:
                yield from projected
            finally:
                _close_iterator(projected)

    def _stream(
        self, source, file_format, source_locale, target_locale, options, progress, projection
    ):
        options = OfficeImportOptions() if options is None else options
        source_file = _recorded_source_file(source)
        items: Iterator[ExtractItem] = self.extract(
            source, file_format, source_locale, target_locale, options, projection
        )
        if progress:
            items = _with_progress(items, file_format)
        document = StreamingStructure(
            source_locale=source_locale,
            target_locale=target_locale,
            items=items,
            source_language=_base_language(source_locale),
            target_language=_base_language(target_locale),
            extensions=_document_extensions(
                file_format=file_format, fingerprint="", source_file=source_file
            ),
        )
        if not progress:
            attach_native_office_items(document)
        return document

    def _extract_async(
        self, source, file_format, source_locale, target_locale, options, projection
    ):
        def factory() -> Iterator[ExtractItem]:
            return self.extract(
                source,
                file_format,
                source_locale,
                target_locale,
                options,
                projection,
                _consumed_on_this_thread=False,
            )

        return AsyncExtractionBridge(factory)

    def _import_document(
        self, source, file_format, source_locale, target_locale, options, progress, projection
    ):
        options = OfficeImportOptions() if options is None else options
        projection = DEFAULT_PROJECTION if projection is None else projection
        with _materialize_source(source, options) as materialised:
            if _use_worker():
                fingerprint, units = extract_with_worker(
                    materialised.path, file_format, source_locale, target_locale, options
                )
                items: Iterator[ExtractItem] = iter(units)
            else:
                fingerprint = materialised.fingerprint
                items = _with_adjacent_context(
                    _iter_extract_units(materialised.path, file_format, fingerprint, options)
                )
            projected = None
            try:
                projected = _project_office_items(items, file_format, projection)
                data: dict[str, Data] = {}
                if progress:
                    bar = _progress_bar(file_format)
                    try:
                        for unit_id, unit in projected:
                            data[unit_id] = unit
                            bar.update(1)
                    finally:
                        bar.close()
                else:
                    data.update(projected)
            finally:
                _close_iterator(projected if projected is not None else items)
        source_file = _recorded_source_file(source)
        return BaseStructure(
            source_locale=source_locale,
            target_locale=target_locale,
            data=data,
            source_language=_base_language(source_locale),
            target_language=_base_language(target_locale),
            extensions=_document_extensions(
                file_format=file_format, fingerprint=fingerprint, source_file=source_file
            ),
        )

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
        _reinsertion_checks.reinsert(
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
        except _RefusedUnit as error:
            # Refused while the translations were read or put in, before the output was made.
            named = os.fspath(output) if isinstance(output, (str, os.PathLike)) else output
            raise refusal_naming(
                ErrorCode.office_nothing_written_refused_unit, named, error
            ) from None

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


# The check of what a reinsertion is handed, by its row: ``OfficeBackend.reinsert`` and the
# exports of ``pavix.office`` (the write and regeneration functions check by their own rows).
_reinsertion_checks = _writing_checkers("office.", (_operations.OFFICE_REINSERTION,))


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


# The reading forms of the facade, one row each; each hands its arguments by name to the
# private method of the same name that does the work (the extraction stays a generator).

_BACKEND = OfficeBackend()


def _read(
    file_format: str,
    form: str,
    /,
    *,
    source: OfficeSource,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions | None,
    progress: bool = False,
    projection: ProjectionOptions,
) -> Any:
    """The ``form`` of reading ``file_format`` through the facade, for a function that has
    checked its arguments (an asynchronous import takes no progress switch)."""
    return read_checked_by_caller(
        file_format, form, source, source_locale, target_locale, options, progress, projection
    )


def read_checked_by_caller(
    file_format: str,
    form: str,
    source: OfficeSource,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions | None,
    progress: bool,
    projection: ProjectionOptions,
) -> Any:
    """The ``form`` of reading ``file_format`` through the facade for a function that has
    checked its arguments, the projection options made into one record; an asynchronous
    import takes no progress switch."""
    if form == "async":
        return _BACKEND.extract_async(
            source=source,
            file_format=file_format,
            source_locale=source_locale,
            target_locale=target_locale,
            options=options,
            projection=projection,
        )
    if form == "import":
        return _BACKEND.import_document(
            source=source,
            file_format=file_format,
            source_locale=source_locale,
            target_locale=target_locale,
            options=options,
            progress=progress,
            projection=projection,
        )
    return _BACKEND.stream(
        source=source,
        file_format=file_format,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=projection,
    )


# import_docx, stream_docx, import_docx_async and the same of PPTX: each checks its arguments
# once, by its row, and reads with the projection options made into one record.
_checks = _api.pipeline_checkers(
    *(
        _operations.form_name(row["name"], form)
        for row in _operations.READERS
        if row["office"]
        for form in row["forms"]
    ),
    first=_operations.OFFICE_FACADE_SOURCE,
    prefix="office.",
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     [row for row in _operations.READERS if row["office"]],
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
#     inner="_read",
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
    return _read(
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
    return _read(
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
    return _read(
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
    return _read(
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
    return _read(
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
    return _read(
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


def _export(
    file_format: str,
    *,
    document: Any,
    output: Any,
    source: Any,
    target_locale: str | None,
    options: OfficeExportOptions | None,
    resolve_placeholders: bool,
) -> OfficeExportResult:
    """The export of ``file_format`` through the facade, which checks its arguments."""
    return _BACKEND.reinsert(
        document,
        output,
        file_format,
        source,
        target_locale,
        options,
        resolve_placeholders=resolve_placeholders,
    )


async def _export_async(
    file_format: str,
    *,
    document: Any,
    output: Any,
    source: Any,
    target_locale: str | None,
    options: OfficeExportOptions | None,
    resolve_placeholders: bool,
) -> OfficeExportResult:
    """``_export`` on a worker thread that cancelling the caller stops cleanly; the arguments
    are checked first, here."""
    _reinsertion_checks.reinsert(
        document, target_locale, options, resolve_placeholders=resolve_placeholders
    )
    return await _reinsert_unchecked_async(
        document, output, file_format, source, target_locale, options, resolve_placeholders
    )


async def _reinsert_unchecked_async(
    document: Any,
    output: Any,
    file_format: str,
    source: Any,
    target_locale: str | None,
    options: OfficeExportOptions | None,
    resolve_placeholders: bool,
    refuse_unplaced: Callable[[str], BaseException] | None = None,
) -> OfficeExportResult:
    """``_BACKEND.reinsert_unchecked`` on a cancellable worker thread."""

    def work(cancellation: Any) -> OfficeExportResult:
        return _BACKEND.reinsert_unchecked(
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


# export_docx, export_docx_async and the same of PPTX.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.office_export_functions(
#     _operations.OFFICE_WRITERS,
#     "return {await}_export{form}({name!r}, document=document, output=output, "
#     "source=source_{name}, target_locale=target_locale, options=options, "
#     "resolve_placeholders=resolve_placeholders)",
#     facade=True,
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
    return _export(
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
    return await _export_async(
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
    return _export(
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
    return await _export_async(
        "pptx",
        document=document,
        output=output,
        source=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.


# Named, printed and pickled under the public path they have always had (the import
# functions are made from rows above, so they are found by name).
public_home("pavix.office.backend", *(globals()[name] for name in __all__))
