"""The IDML exporter: a translated copy of the source package, one per target locale when
the document has not selected one. Every member of the source is carried over in its
directory order; the Story members holding translated paragraphs are rewritten, every other
member is copied raw, byte for byte with its directory metadata.

The document is read once: its translations are spooled per output locale, Story and
paragraph into a private SQLite database, from which each package write reads one Story's
plans back in paragraph order. The source package is checked (sizes, names, encryption,
links, compression ratios) before anything is spooled; when an output would replace it, it
is first copied into the call's working directory.
"""

import contextlib
import os
import tempfile
from pathlib import Path
from typing import Any, Protocol

from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.locale_outputs import (
    single_path_refusal,
    staged_locale_outputs,
    with_unit_locales,
)
from pavix._formats._shared.regeneration import _unplaced_message
from pavix._operation_records import writing_checkers
from pavix._output import atomic as _atomic
from pavix._output.atomic import raise_if_cancelled, reopenable_path
from pavix._output.filenames import FILENAME_COLLISION, LocaleFilenameError, locale_output_names
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.pavixcore import exporters_idml as _native
from pavix.pavixcore import page_readers as _idml_package

__all__ = ["export_idml", "export_idml_async"]

Structure = BaseStructure | StreamingStructure

_MAX_TARGET_LOCALES = 256
_SINGLE_TARGET_KEY = ""
_COPY_BUFFER_BYTES = 1048576
# The package bound the reader checks too.
_MAX_COMPRESSED_BYTES = _idml_package.MAX_COMPRESSED_BYTES


class _ClosableIterator(Protocol):
    def close(self) -> None: ...


def _iter_items(document: Structure) -> Any:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _resolve_outputs(document: Structure, output_path: Path) -> list[tuple[str, Path]]:
    locales = document.target_locales
    if document.target_locale is not None or not locales:
        return [(_SINGLE_TARGET_KEY, output_path)]
    name = output_path.name
    dot = name.rfind(".")
    if 0 < dot < len(name) - 1:
        raise single_path_refusal(
            error_text(ErrorCode.single_path_needs_locale, "IDML"), locales, path=output_path
        )
    if len(locales) > _MAX_TARGET_LOCALES:
        raise make_error(ErrorCode.idml_export_supports_at_most_target, _MAX_TARGET_LOCALES)
    try:
        names = locale_output_names(list(dict.fromkeys(locales)), suffix=".idml")
    except LocaleFilenameError as error:
        if error.reason == FILENAME_COLLISION:
            raise make_error(ErrorCode.idml_target_locales_produce_colliding_output) from None
        raise make_error(ErrorCode.unsafe_idml_target_locale_filename, error.locale) from None
    return [(locale, output_path / filename) for locale, filename in names]


def _stage_in_place_source(
    source_path: Path, outputs: list[tuple[str, Path]], scratch: Any, cancellation: Any
) -> Path:
    """The source itself, or, when an output replaces it, a copy in an unnamed scratch file
    (kept open by the exit stack `scratch`) named by a path that opens it."""
    resolved = source_path.resolve()
    if all(path.resolve() != resolved for _, path in outputs):
        return source_path
    if source_path.stat().st_size > _MAX_COMPRESSED_BYTES:
        raise make_error(ErrorCode.idml_package_too_large)
    copy = scratch.enter_context(tempfile.TemporaryFile())
    total = 0
    with open(source_path, "rb") as source:
        while True:
            raise_if_cancelled(cancellation)
            chunk = source.read(_COPY_BUFFER_BYTES)
            if not chunk:
                break
            total += len(chunk)
            if total > _MAX_COMPRESSED_BYTES:
                raise make_error(ErrorCode.idml_package_too_large)
            copy.write(chunk)
    copy.flush()
    return Path(reopenable_path(copy))


@names_output("filepath")
def _export(
    document: Structure,
    filepath: Any,
    source_idml: Any,
    *,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    # A target locale only the units carry gets its package like a listed one.
    with with_unit_locales(
        document, error_text(ErrorCode.unsafe_target_locale_opening, "IDML output"), cancellation
    ) as located:
        _write_idml(
            located,
            filepath,
            source_idml,
            resolve_placeholders=resolve_placeholders,
            cancellation=cancellation,
        )


def _write_idml(
    document: Structure,
    filepath: Any,
    source_idml: Any,
    *,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    output_path = Path(filepath)
    source_path = Path(source_idml)
    outputs = _resolve_outputs(document, output_path)
    keys = [key for key, _ in outputs]
    with contextlib.ExitStack() as scratch:
        path = _stage_in_place_source(source_path, outputs, scratch, cancellation)
        source = _native.SourcePackage(os.fspath(path))
        spool = _native.ReplacementSpool()
        try:
            if len(document.target_locales) > _MAX_TARGET_LOCALES:
                raise make_error(ErrorCode.idml_export_supports_at_most_target, _MAX_TARGET_LOCALES)
            prepared = prepare_document_checked_by_caller(document, resolve_placeholders)
            per_locale = keys != [_SINGLE_TARGET_KEY]
            items = _iter_items(prepared)
            try:
                spool.spool_units(iter(items), keys, prepared.target_locale, cancellation)
            finally:
                _close_iterator(items)
            raise_if_cancelled(cancellation)
            unplaced = spool.first_placeless()
            if unplaced is not None:
                raise make_error(
                    ErrorCode.regeneration_unplaced, "IDML", os.fsdecode(source_idml), unplaced
                )
            clash = spool.first_clash()
            if clash is not None:
                earlier, later = clash
                raise make_error(
                    ErrorCode.its_paragraph_takes_translation_unit,
                    _unplaced_message("IDML", source_idml, later),
                    earlier,
                )
            if per_locale:
                output_path.mkdir(parents=True, exist_ok=True)
            # The packages of a set are published together, or none of them.
            staging = (
                staged_locale_outputs(output_path) if per_locale else contextlib.nullcontext(None)
            )
            with staging as staged:
                for key, output in outputs:
                    raise_if_cancelled(cancellation)
                    target = output if staged is None else staged / output.name
                    package = _atomic.atomic_output_path(
                        target, "w+b", cancellation=cancellation, seekable=True
                    )
                    with package:
                        spool.write_package(source, package.writer_target(), key, cancellation)
                        unplaced = spool.first_unplaced(key)
                        if unplaced is not None:
                            raise make_error(
                                ErrorCode.regeneration_unplaced,
                                "IDML",
                                os.fsdecode(source_idml),
                                unplaced,
                            )
        finally:
            spool.close()
            del source


_checks = writing_checkers(__name__)


# export_idml and export_idml_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_idml")
def export_idml(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_idml: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the translated copy of the package at ``source_idml`` (one per locale when the
    document lists target locales without selecting one)."""
    _checks.export_idml(document, filepath, source_idml, resolve_placeholders)
    from pavix._output.output_guard import refuse_export_over_read_file

    refuse_export_over_read_file(document, filepath, "source_idml", source_idml)
    _export(
        document=document,
        filepath=filepath,
        source_idml=source_idml,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_idml_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_idml: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_idml`` on a cancellable worker thread."""
    _checks.export_idml_async(document, filepath, source_idml, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._output.output_guard import refuse_export_over_read_file

    refuse_export_over_read_file(document, filepath, "source_idml", source_idml)
    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        source_idml=source_idml,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
public_home("pavix.exporters.idml", export_idml, export_idml_async)
