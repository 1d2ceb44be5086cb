"""Writing translated DOCX and PPTX packages: one output, or one package per target locale.

The package itself is rewritten natively (``pavixcore.office``): the translations go into a
private spool, the selected parts are rewritten and every other entry is copied as it is.
This module places the result: the atomic output of every writer (an unnamed file beside
the output, checked and then linked over it, or a pipe written into), a byte sink that
receives the file in chunks from an unnamed scratch file, or a directory that gets every
locale's package at once, each path holding the old or the new package at every moment.
"""

from __future__ import annotations

import contextlib
import os
import shutil
import stat
import tempfile
from collections.abc import Callable, Iterator
from pathlib import Path
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._formats._shared.locale_outputs import check_safe_locales, single_path_refusal
from pavix._formats._shared.office.errors import OfficeReinsertionError
from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.process import _use_worker, reinsert_with_worker
from pavix._output import filenames
from pavix._output.atomic import (
    AsyncExportCancelled,
    _make_parent_directory,
    atomic_output_path,
    raise_if_cancelled,
    reopenable_path,
)
from pavix._output.source_fingerprint import source_fingerprint
from pavix._output.staging_folders import make_staging_directory, remove_stale_staging
from pavix._output.staging_folders import name_unnamed_files as _name_packages
from pavix._output.staging_folders import unnamed_file as _unnamed_package_file
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.data.targets import StreamingTargetSplit, _written_text
from pavix.pavixcore import io as _native_io
from pavix.pavixcore import office as _engine

__all__: list[str] = []

_COPY_BUFFER_BYTES = 1048576

_TranslationSpool = _engine.TranslationSpool


def _translation_text(data: Data, target_locale: str | None) -> str | None:
    """The unit's translation, by the rule every writer follows."""
    return _written_text(data, target_locale)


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


def _source_changed(source_file: Any) -> bool:
    if source_file.status is None:
        return False
    try:
        return source_fingerprint(source_file.path) != source_file.status
    except OSError:
        return True


def _source_changed_error(source_file: Any, file_format: str, regeneration: bool) -> RuntimeError:
    """The error of a run whose source changed, in the words of what the caller ran."""
    code = ErrorCode.export_source_changed
    if regeneration:
        code = ErrorCode.regeneration_source_changed
    return make_error(code, file_format.upper(), os.fsdecode(source_file.path))


def _rewrite_into(
    temporary: Path,
    document: BaseStructure | StreamingStructure,
    file_format: str,
    source_file: Any,
    options: Any,
    target_locale: str | None,
    cancellation: Any,
    allow_worker_reinsertion: bool,
    refuse_unplaced: Callable[[str], BaseException] | None = None,
) -> tuple[list[Any], int, str]:
    """``_rewrite_package_into``, watching a source given by path: one saved while it was
    read (cut short, or rewritten to the same size) fails the run by saying so (as a
    regeneration's when ``refuse_unplaced`` is given), whatever the changed bytes made the
    rewrite meet."""
    try:
        written = _rewrite_package_into(
            temporary,
            document,
            file_format,
            source_file,
            options,
            target_locale,
            cancellation,
            allow_worker_reinsertion,
            refuse_unplaced,
        )
    except AsyncExportCancelled:
        raise
    except Exception as error:
        if _source_changed(source_file):
            raise _source_changed_error(
                source_file, file_format, refuse_unplaced is not None
            ) from error
        raise
    if _source_changed(source_file):
        raise _source_changed_error(source_file, file_format, refuse_unplaced is not None)
    return written


def _rewrite_package_into(
    temporary: Path,
    document: BaseStructure | StreamingStructure,
    file_format: str,
    source_file: Any,
    options: Any,
    target_locale: str | None,
    cancellation: Any,
    allow_worker_reinsertion: bool,
    refuse_unplaced: Callable[[str], BaseException] | None = None,
) -> tuple[list[Any], int, str]:
    """Writes the package into ``temporary`` with the worker or the built-in rewriter; the
    warnings, the number of units written and the source fingerprint. With
    ``refuse_unplaced`` (built-in rewriter only) a translation the package has no place for
    raises the error it makes of the unit's id, before the output is published."""
    if allow_worker_reinsertion and _use_worker():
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
            # A source given by path is named in the messages that point into it.
            os.fspath(source_file.path) if source_file.status is not None else None,
        )
        if refuse_unplaced is not None:
            unplaced = spool.first_extra()
            if unplaced is not None:
                raise refuse_unplaced(unplaced)
    finally:
        spool.close()
    return warnings, units, source_file.fingerprint


def _validate_written_package(
    path: Path, file_format: str, options: Any, cancellation: Any
) -> None:
    raise_if_cancelled(cancellation)
    if str(options.validation_mode) == "off":
        return
    _engine.validate_written_package(os.fspath(path), file_format, options, cancellation)


def _copy_to_sink(scratch: Any, sink: Any, cancellation: Any) -> int:
    write = getattr(sink, "write", None)
    if write is None:
        raise make_error(ErrorCode.office_output_neither_path_nor_writable)
    total = 0
    with open(scratch.fileno(), "rb", closefd=False) as stream:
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
                    raise make_error(ErrorCode.office_output_sink_stopped_accepting_data)
                offset += count
            total += len(chunk)
    raise_if_cancelled(cancellation)
    return total


def _write_package(
    stream: Any,
    document: BaseStructure | StreamingStructure,
    file_format: str,
    source_file: Any,
    options: Any,
    target_locale: str | None,
    cancellation: Any,
    allow_worker_reinsertion: bool,
    refuse_unplaced: Callable[[str], BaseException] | None = None,
) -> tuple[list[Any], int, str]:
    """The package written into the open file `stream` and checked, through a path that
    opens the file (which may have no name)."""
    path = Path(reopenable_path(stream))
    written = _rewrite_into(
        path,
        document,
        file_format,
        source_file,
        options,
        target_locale,
        cancellation,
        allow_worker_reinsertion,
        refuse_unplaced,
    )
    raise_if_cancelled(cancellation)
    _validate_written_package(path, file_format, options, cancellation)
    raise_if_cancelled(cancellation)
    return written


def _write_output(
    document: BaseStructure | StreamingStructure,
    output: Any,
    file_format: str,
    source_file: Any,
    options: Any,
    target_locale: str | None,
    cancellation: Any,
    allow_worker_reinsertion: bool,
    refuse_unplaced: Callable[[str], BaseException] | None = None,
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
            raise single_path_refusal(
                error_text(ErrorCode.single_path_needs_locale, file_format.upper()),
                document.target_locales,
                argument="target_locale",
                path=output_path,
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
            refuse_unplaced,
        )

    def write_package(stream: Any) -> tuple[list[Any], int, str]:
        return _write_package(
            stream,
            document,
            file_format,
            source_file,
            options,
            target_locale,
            cancellation,
            allow_worker_reinsertion,
            refuse_unplaced,
        )

    if output_path is not None:
        with atomic_output_path(
            output_path, "wb", cancellation=cancellation, seekable=True
        ) as stream:
            warnings, units_written, fingerprint = write_package(stream)
            output_bytes = os.fstat(stream.fileno()).st_size
    else:
        with tempfile.TemporaryFile() as scratch:
            warnings, units_written, fingerprint = write_package(scratch)
            output_bytes = _copy_to_sink(scratch, output, cancellation)
    return OfficeExportResult(
        output_path=output_path,
        units_written=units_written,
        warnings=tuple(warnings),
        source_fingerprint=fingerprint,
        output_bytes=output_bytes,
    )


# ---- one package per target locale --------------------------------------------------------


def _target_output_names(target_locales: Any, file_format: str) -> tuple[tuple[str, str], ...]:
    try:
        return tuple(
            filenames.locale_output_names(target_locales, prefix="", suffix="." + file_format)
        )
    except filenames.LocaleFilenameError as error:
        reason = error.reason
        if reason == filenames.TOO_MANY_OUTPUTS:
            raise make_error(ErrorCode.office_too_many_target_locales) from error
        if reason == filenames.FILENAME_COLLISION:
            raise make_error(ErrorCode.office_target_filenames_collide) from error
        if reason == filenames.RESERVED_LOCALE:
            raise make_error(ErrorCode.office_target_filename_reserved, error.locale) from error
        if reason == filenames.FILENAME_TOO_LONG:
            raise make_error(ErrorCode.office_target_filename_too_long) from error
        raise make_error(ErrorCode.office_target_filename_unsafe, error.locale) from error


_STAGING_MARK = ".office-targets-"


def _staging_prefix(output_path: Path) -> str:
    return "." + output_path.name + _STAGING_MARK


def _make_staging_directory(output_path: Path) -> Path:
    """A new folder beside the output directory, named after the process that stages in it;
    made as any folder is (the umask decides), since it becomes the output when there was
    none."""
    return make_staging_directory(output_path.parent, _staging_prefix(output_path))


def _remove_stale_staging(output_path: Path) -> None:
    """Removes the staging folders of this output left by processes that no longer run (a
    killed export); those of running processes stay."""
    remove_stale_staging(output_path.parent, _staging_prefix(output_path))


def _write_target_outputs(
    document: StreamingStructure,
    output_path: Path,
    targets: tuple[tuple[str, str], ...],
    file_format: str,
    source_file: Any,
    options: Any,
    cancellation: Any,
    allow_worker_reinsertion: bool,
    refuse_unplaced: Callable[[str], BaseException] | None = None,
) -> OfficeExportResult:
    """Every locale's package written into a file without a name beside the output
    directory, then all committed at once: the packages get names (in a staging folder) only
    for the commit, so a process killed while it writes them leaves nothing. Where files
    without a name cannot be made, packages are staged under a name from the start and a
    later run removes what a killed one left."""
    if output_path.exists() and not output_path.is_dir():
        raise make_error(ErrorCode.multi_target_office_output_path_must)
    _make_parent_directory(output_path.parent)
    _remove_stale_staging(output_path)
    warnings: list[Any] = []
    units_written = 0
    output_bytes = 0
    staging: Path | None = None
    unnamed: list[tuple[str, Any]] = []
    try:
        with StreamingTargetSplit(document, _cancellation=cancellation) as documents:
            # The split knows the locales only the units carry too: each gets its package,
            # once every locale is checked, before any package is written.
            try:
                check_safe_locales(
                    documents, error_text(ErrorCode.unsafe_target_locale_opening, "Office output")
                )
            except ValueError as error:
                raise OfficeReinsertionError(str(error)) from None
            targets = _target_output_names(tuple(documents), file_format)
            for locale, file_name in targets:
                raise_if_cancelled(cancellation)
                per_locale = documents.get(locale)
                if per_locale is None:
                    raise make_error(ErrorCode.office_target_locale_was_not_found, locale)
                package = _unnamed_package_file(output_path.parent)
                if package is None:
                    if staging is None:
                        staging = _make_staging_directory(output_path)
                    result = _write_output(
                        per_locale,
                        staging / file_name,
                        file_format,
                        source_file,
                        options,
                        locale,
                        cancellation,
                        allow_worker_reinsertion,
                        refuse_unplaced,
                    )
                    package_warnings = result.warnings
                    units_written += result.units_written
                    output_bytes += result.output_bytes
                else:
                    unnamed.append((file_name, package))
                    package_warnings, units, _ = _write_package(
                        package,
                        per_locale,
                        file_format,
                        source_file,
                        options,
                        locale,
                        cancellation,
                        allow_worker_reinsertion,
                        refuse_unplaced,
                    )
                    units_written += units
                    output_bytes += os.fstat(package.fileno()).st_size
                warnings.extend(package_warnings)
        raise_if_cancelled(cancellation)
        if staging is None:
            staging = _make_staging_directory(output_path)
        _name_packages(unnamed, staging)
        _commit_target_outputs(staging, output_path, targets, cancellation)
    finally:
        for _, package in unnamed:
            package.close()
        if staging is not None:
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
    """Moves the staged packages into the output directory, all or none. Each new package is
    renamed over the old one, which stays reachable through a hard link in the staging
    folder until every package is in place: at every moment each path holds the old or the
    new package, and a failure puts the old ones back the same way."""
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
            raise make_error(ErrorCode.office_target_output_not_regular_file, file_name)
    backups = staging_directory / ".backups"
    backups.mkdir()
    committed: list[tuple[Path, Path | None]] = []
    try:
        for index, (_, file_name) in enumerate(targets):
            raise_if_cancelled(cancellation)
            destination = output_path / file_name
            staged = staging_directory / file_name
            backup = None
            if destination.exists():
                backup = backups / str(index)
                os.link(destination, backup)
                # A replaced package keeps the permission bits of the one it replaces.
                os.chmod(staged, stat.S_IMODE(os.lstat(destination).st_mode))
            os.replace(staged, destination)
            committed.append((destination, backup))
        raise_if_cancelled(cancellation)
    except BaseException:
        for destination, backup in reversed(committed):
            if backup is not None:
                os.replace(backup, destination)
            else:
                with contextlib.suppress(FileNotFoundError):
                    destination.unlink()
        raise
    _native_io.sync_directory(os.fsencode(output_path))
