"""The office facade's reading: a package, by path, bytes or stream, read by the worker when
one is there and by the built-in reader otherwise, as a document, a lazy document or units for
an event loop."""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._formats._shared.office.documents import (
    _base_language,
    _document_extensions,
    _progress_bar,
    _with_progress,
)
from pavix._formats._shared.office.native import attach_native_office_items
from pavix._formats._shared.office.options import OfficeImportOptions
from pavix._formats._shared.office.process import (
    _use_worker,
    extract_with_worker,
    extract_with_worker_iter,
)
from pavix._formats._shared.office.source import _materialize_source, _recorded_source_file
from pavix._formats._shared.office.units import (
    ExtractItem,
    _iter_extract_units,
    _project_office_items,
    _with_adjacent_context,
    _with_adjacent_context_items,
)
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import DEFAULT_PROJECTION, ProjectionOptions
from pavix.data.structure import BaseStructure, Data, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    from pavix._formats._shared.office.signature_types import OfficeSource


class OfficeReading:
    """The reading half of the office facade: the bodies of its four reading forms, which the
    facade's methods of the same names without the underscore hand their arguments to, and the
    one reading of a checked call by format and form."""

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

    def read(
        self,
        file_format: str,
        form: str,
        source: OfficeSource,
        source_locale: str,
        target_locale: str | None,
        options: OfficeImportOptions | None,
        progress: bool = False,
        projection: ProjectionOptions | None = None,
    ) -> Any:
        """The ``form`` of reading ``file_format`` (DOCX or PPTX) for a function that has
        checked its arguments, the projection options made into one record; an asynchronous
        import takes no progress switch."""
        arguments = {
            "source": source,
            "file_format": file_format,
            "source_locale": source_locale,
            "target_locale": target_locale,
            "options": options,
        }
        # By name, in the order of the methods' parameters.
        if form == "async":
            return self.extract_async(**arguments, projection=projection)
        if form == "import":
            return self.import_document(**arguments, progress=progress, projection=projection)
        return self.stream(**arguments, progress=progress, projection=projection)
