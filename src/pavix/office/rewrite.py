"""Writing translated DOCX and PPTX packages: one output, or one package per target locale.

The package itself is rewritten natively (``pavixcore.office``): the translations go into a
private spool, the selected parts are rewritten and every other entry is copied as it is.
This module places the result: a hidden temporary file beside the output that is checked and
then renamed over it, a byte sink that receives the file in chunks, or a directory that gets
every locale's package at once, with the previous files restored when anything fails.
"""

from __future__ import annotations

import contextlib
import os
import shutil
import tempfile
from collections.abc import Iterator
from pathlib import Path
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.data.targets import target_text
from pavix.io.atomic import raise_if_cancelled
from pavix.io.locale_outputs import single_path_refusal
from pavix.office.errors import OfficeReinsertionError
from pavix.office.models import OfficeExportResult
from pavix.pavixcore import io as _native_io
from pavix.pavixcore import office as _engine

__all__: list[str] = []

_COPY_BUFFER_BYTES = 1048576
_TranslationSpool = _engine.TranslationSpool


def _translation_text(data: Data, target_locale: str | None) -> str | None:
    """The unit's translation, by the rule every writer follows."""
    return target_text(data, target_locale)


def _translation_items_for(
    document: BaseStructure | StreamingStructure, target_locale: str | None, cancellation: Any
) -> Iterator[tuple[str, Data]]:
    """The (unit id, unit) pairs of the units that carry a translation, lazily."""
    items = iter(document.data.items() if type(document) is BaseStructure else document.items)
    try:
        for unit_id, data in items:
            raise_if_cancelled(cancellation)
            if _translation_text(data, target_locale) is not None:
                yield unit_id, data
    finally:
        _close_iterator(items)


def _document_items(document: BaseStructure | StreamingStructure) -> Any:
    return iter(document.data.items()) if type(document) is BaseStructure else document.items


def _rewrite_into(
    temporary: Path,
    document: BaseStructure | StreamingStructure,
    file_format: str,
    source_file: Any,
    options: Any,
    target_locale: str | None,
    cancellation: Any,
    allow_worker_reinsertion: bool,
) -> tuple[list[Any], int, str]:
    """Writes the package into ``temporary`` with the worker or the built-in rewriter; the
    warnings, the number of units written and the source fingerprint."""
    from pavix.office.backend import _use_worker

    if allow_worker_reinsertion and _use_worker():
        from pavix.office.process import reinsert_with_worker

        result = reinsert_with_worker(
            source_file.path,
            temporary,
            file_format,
            _translation_items_for(document, target_locale, cancellation),
            target_locale,
            options,
            cancellation,
        )
        fingerprint = result.source_fingerprint or source_file.fingerprint
        return list(result.warnings), result.units_written, fingerprint
    # The spool filters the units itself: a unit without a translation is skipped there.
    spool = _TranslationSpool(_document_items(document), target_locale, options, cancellation)
    try:
        warnings, units = _engine.rewrite_package(
            os.fspath(source_file.path),
            os.fspath(temporary),
            file_format,
            spool,
            options,
            cancellation,
        )
    finally:
        spool.close()
    return warnings, units, source_file.fingerprint


def _temporary_output_path(output_path: Path | None, suffix: str) -> Path:
    """A new, empty, owner-only file beside the output (or in the temporary directory)."""
    if output_path is not None:
        directory, name = output_path.parent, output_path.name
        directory.mkdir(parents=True, exist_ok=True)
    else:
        directory, name = Path(tempfile.gettempdir()), "office-output"
    descriptor, path = tempfile.mkstemp(
        suffix=suffix + ".tmp", prefix="." + name + ".", dir=directory
    )
    os.close(descriptor)
    return Path(path)


def _validate_written_package(
    path: Path, file_format: str, options: Any, cancellation: Any
) -> None:
    raise_if_cancelled(cancellation)
    if str(options.validation_mode) == "off":
        return
    _engine.validate_written_package(os.fspath(path), file_format, options, cancellation)


def _publish(temporary: Path, output_path: Path) -> None:
    """Moves the finished package over the output, durably: the file's bytes and the rename
    reach storage as they do for every other output."""
    descriptor = os.open(temporary, os.O_RDONLY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)
    os.replace(temporary, output_path)
    _native_io.sync_directory(os.fsencode(output_path.parent))


def _copy_to_sink(temporary: Path, sink: Any, cancellation: Any) -> int:
    write = getattr(sink, "write", None)
    if write is None:
        raise RuntimeError("office output is neither a path nor a writable byte stream")
    total = 0
    with open(temporary, "rb") as stream:
        while True:
            raise_if_cancelled(cancellation)
            chunk = stream.read(_COPY_BUFFER_BYTES)
            if not chunk:
                break
            view = memoryview(chunk)
            offset = 0
            while offset < len(chunk):
                raise_if_cancelled(cancellation)
                count = write(view[offset:])
                if count is None or count <= 0:
                    raise OfficeReinsertionError("Office output sink stopped accepting data")
                offset += count
            total += len(chunk)
    raise_if_cancelled(cancellation)
    return total


def _write_output(
    document: BaseStructure | StreamingStructure,
    output: Any,
    file_format: str,
    source_file: Any,
    options: Any,
    target_locale: str | None,
    cancellation: Any,
    allow_worker_reinsertion: bool,
) -> OfficeExportResult:
    """One package at the output, or one per target locale in the output directory."""
    raise_if_cancelled(cancellation)
    output_path = Path(output) if isinstance(output, (str, os.PathLike)) else None
    if target_locale is None:
        # The document's selected locale decides which translation goes in, as for every writer.
        target_locale = document.target_locale
    if target_locale is None and document.target_locales:
        # A byte sink cannot hold one package per locale either.
        if output_path is None or output_path.suffix:
            raise OfficeReinsertionError(
                single_path_refusal(
                    file_format.upper()
                    + " export needs a selected target locale for a single output path",
                    document.target_locales,
                    argument="target_locale",
                )
            )
        targets = _target_output_names(document.target_locales, file_format)
        return _write_target_outputs(
            document,
            output_path,
            targets,
            file_format,
            source_file,
            options,
            cancellation,
            allow_worker_reinsertion,
        )
    temporary = _temporary_output_path(output_path, "." + file_format)
    try:
        warnings, units_written, fingerprint = _rewrite_into(
            temporary,
            document,
            file_format,
            source_file,
            options,
            target_locale,
            cancellation,
            allow_worker_reinsertion,
        )
        raise_if_cancelled(cancellation)
        _validate_written_package(temporary, file_format, options, cancellation)
        raise_if_cancelled(cancellation)
        if output_path is not None:
            output_path.parent.mkdir(parents=True, exist_ok=True)
            raise_if_cancelled(cancellation)
            _publish(temporary, output_path)
            output_bytes = output_path.stat().st_size
        else:
            output_bytes = _copy_to_sink(temporary, output, cancellation)
    except BaseException:
        temporary.unlink(missing_ok=True)
        raise
    if output_path is None:
        temporary.unlink(missing_ok=True)
    return OfficeExportResult(
        output_path=output_path,
        units_written=units_written,
        warnings=tuple(warnings),
        source_fingerprint=fingerprint,
        output_bytes=output_bytes,
    )


# ---- one package per target locale --------------------------------------------------------


def _target_output_names(target_locales: Any, file_format: str) -> tuple[tuple[str, str], ...]:
    from pavix.io import filenames

    try:
        return tuple(
            filenames.locale_output_names(target_locales, prefix="", suffix="." + file_format)
        )
    except filenames.LocaleFilenameError as error:
        reason = error.reason
        if reason == filenames.TOO_MANY_OUTPUTS:
            message = "Office export supports at most 256 target locales"
        elif reason == filenames.FILENAME_COLLISION:
            message = "Office target locales produce colliding Unicode/case-insensitive filenames"
        elif reason == filenames.RESERVED_LOCALE:
            message = "Reserved Office target locale filename: " + repr(error.locale)
        elif reason == filenames.FILENAME_TOO_LONG:
            message = "Office target locale filename exceeds portable platform limits"
        else:
            message = "Unsafe Office target locale filename: " + repr(error.locale)
        raise OfficeReinsertionError(message) from error


def _write_target_outputs(
    document: StreamingStructure,
    output_path: Path,
    targets: tuple[tuple[str, str], ...],
    file_format: str,
    source_file: Any,
    options: Any,
    cancellation: Any,
    allow_worker_reinsertion: bool,
) -> OfficeExportResult:
    """Every locale's package staged beside the output directory, then committed at once."""
    from pavix.data.targets import StreamingTargetSplit
    from pavix.io.locale_outputs import check_safe_locales

    if output_path.exists() and not output_path.is_dir():
        raise OfficeReinsertionError("Multi-target Office output path must be a directory")
    output_path.parent.mkdir(parents=True, exist_ok=True)
    warnings: list[Any] = []
    units_written = 0
    output_bytes = 0
    staging = Path(
        tempfile.mkdtemp(prefix="." + output_path.name + ".office-targets-", dir=output_path.parent)
    )
    try:
        with StreamingTargetSplit(document, _cancellation=cancellation) as documents:
            # The split knows the locales only the units carry too: each gets its package,
            # once every locale is checked, before any package is written.
            try:
                check_safe_locales(documents, "Unsafe target locale for Office output: ")
            except ValueError as error:
                raise OfficeReinsertionError(str(error)) from None
            targets = _target_output_names(tuple(documents), file_format)
            for locale, file_name in targets:
                raise_if_cancelled(cancellation)
                per_locale = documents.get(locale)
                if per_locale is None:
                    raise OfficeReinsertionError("Office target locale was not found: " + locale)
                result = _write_output(
                    per_locale,
                    staging / file_name,
                    file_format,
                    source_file,
                    options,
                    locale,
                    cancellation,
                    allow_worker_reinsertion,
                )
                units_written += result.units_written
                output_bytes += result.output_bytes
                warnings.extend(result.warnings)
        raise_if_cancelled(cancellation)
        _commit_target_outputs(staging, output_path, targets, cancellation)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    return OfficeExportResult(
        output_path=output_path,
        units_written=units_written,
        warnings=tuple(warnings),
        source_fingerprint=source_file.fingerprint,
        output_bytes=output_bytes,
    )


def _commit_target_outputs(
    staging_directory: Path,
    output_path: Path,
    targets: tuple[tuple[str, str], ...],
    cancellation: Any,
) -> None:
    """Moves the staged packages into the output directory, all or none."""
    if not output_path.exists():
        raise_if_cancelled(cancellation)
        staging_directory.rename(output_path)
        try:
            raise_if_cancelled(cancellation)
        except BaseException:
            shutil.rmtree(output_path, ignore_errors=True)
            raise
        return
    for _, file_name in targets:
        destination = output_path / file_name
        if destination.is_symlink() or (destination.exists() and not destination.is_file()):
            raise OfficeReinsertionError("Office target output is not a regular file: " + file_name)
    backups = staging_directory / ".backups"
    backups.mkdir()
    committed: list[tuple[Path, Path | None]] = []
    try:
        for index, (_, file_name) in enumerate(targets):
            raise_if_cancelled(cancellation)
            destination = output_path / file_name
            backup = None
            if destination.exists():
                backup = backups / str(index)
                destination.rename(backup)
            try:
                (staging_directory / file_name).rename(destination)
            except BaseException:
                if backup is not None:
                    backup.rename(destination)
                raise
            committed.append((destination, backup))
        raise_if_cancelled(cancellation)
    except BaseException:
        for destination, backup in reversed(committed):
            with contextlib.suppress(FileNotFoundError):
                destination.unlink()
            if backup is not None:
                backup.rename(destination)
        raise
