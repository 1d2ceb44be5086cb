"""Outputs of one document per target locale: the locales the units carry are checked like
the listed ones before anything is written, and the files of a set are published together,
so a failure never leaves part of a set behind."""

from __future__ import annotations

import os
import shutil
import stat
import tempfile
from collections.abc import Iterable, Iterator
from contextlib import contextmanager, suppress
from pathlib import Path
from typing import Any

from pavix._output.atomic import UNNAMED_OUTPUTS, raise_if_cancelled, reopenable_path
from pavix._output.filenames import UNSAFE_LOCALE, LocaleFilenameError, locale_output_names
from pavix._output.staging_folders import (
    name_unnamed_files,
    remove_stale_staging,
    staging_name,
    unnamed_file,
)
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.data.targets import (
    _discovering_items,
    _document_target_locales,
    _LazyPavixItems,
    _SplitLifetime,
    _streaming_metadata,
    _write_spool,
)

__all__ = [
    "check_safe_locales",
    "single_path_refusal",
    "staged_locale_outputs",
    "with_unit_locales",
]

# The folders of sets being written, named after their process.
_STAGING_PREFIX = ".pavix-outputs-"


def single_path_refusal(
    needs: str, locales: Iterable[str], *, argument: str | None = None, path: Any = None
) -> BaseException:
    """The error refusing one output path for a document of several target locales
    (``needs`` is the sentence saying so, followed by ``path``, the output refused, when it
    is one), with the ways out: choose a locale (the call's ``argument``, else the document's
    ``target_locale``) or give a folder."""
    if isinstance(path, str | os.PathLike):
        needs = error_text(ErrorCode.single_path_named, needs, os.fsdecode(path))
    listing = ", ".join(repr(locale) for locale in list(locales)[:5])
    if argument:
        return make_error(ErrorCode.single_path_pass_argument, needs, argument, listing)
    return make_error(ErrorCode.single_path_set_target_locale, needs, listing)


def check_safe_locales(locales: Iterable[str], message: str) -> None:
    """Raises ``ValueError(message + repr(locale))`` for the first locale that no file name
    could carry safely (a path separator, "..", a control character): such a name is no
    locale, whatever the output does with it."""
    for locale in locales:
        try:
            locale_output_names((locale,), suffix="")
        except LocaleFilenameError as error:
            if error.reason == UNSAFE_LOCALE:
                raise make_error(ErrorCode.locale_after_message, message, locale) from None


class _UnnamedOutputs:
    """The files of one set written through the atomic output under ``folder``: each is a
    file without a name in ``directory`` until the set's commit."""

    def __init__(self, directory: Path, folder: Path) -> None:
        self._directory = directory
        self._folder = folder
        self.files: list[tuple[str, Any]] = []
        self._open: list[Any] = []

    def open_unnamed(self, path: Path, mode: str, encoding: str | None, newline: str | None):
        if path.parent != self._folder:
            return None
        stream = unnamed_file(self._directory, mode, encoding, newline)
        if stream is not None:
            self._open.append(stream)
        return stream

    def keep(self, path: Path, stream: Any) -> None:
        self.files = [each for each in self.files if each[0] != path.name]
        self.files.append((path.name, stream))

    def close(self) -> None:
        for stream in self._open:
            with suppress(OSError, ValueError):
                stream.close()


@contextmanager
def staged_locale_outputs(directory: Path) -> Iterator[Path]:
    """The folder inside ``directory`` where the files of one set are written. The atomic
    output keeps them without a name until the block ends without an error; then each gets
    its name in that folder and moves to ``directory`` under it (a file it replaces lends it
    its mode). On any error ``directory`` keeps what it had and nothing written stays; a file of
    the folder that could not be written is named as the file of ``directory`` it stood for. A
    writer that names its own file makes the folder, which a killed run leaves and the next
    one removes."""
    remove_stale_staging(directory, _STAGING_PREFIX)
    staging = directory / staging_name(_STAGING_PREFIX)
    unnamed = _UnnamedOutputs(directory, staging)
    token = UNNAMED_OUTPUTS.set(unnamed)
    try:
        try:
            yield staging
        except OSError as error:
            published = _published_failure(error, staging, directory)
            if published is None:
                raise
            raise published from error
        finally:
            UNNAMED_OUTPUTS.reset(token)
        if unnamed.files:
            staging.mkdir(exist_ok=True)
            name_unnamed_files(unnamed.files, staging)
        staged_files = sorted(staging.iterdir()) if staging.exists() else []
        for staged in staged_files:
            published = directory / staged.name
            # A new file keeps the mode the output helper gave it.
            with suppress(FileNotFoundError):
                os.chmod(staged, stat.S_IMODE(os.stat(published).st_mode))
            os.replace(staged, published)
    finally:
        unnamed.close()
        shutil.rmtree(staging, ignore_errors=True)


def _published_failure(error: OSError, staging: Path, directory: Path) -> OSError | None:
    """``error``, raised while a file of ``staging`` was written (it found no room, say),
    naming the file the caller will find in ``directory`` instead; None for any other."""
    if not isinstance(error.filename, str | os.PathLike):
        return None
    staged = os.path.normpath(os.fsdecode(error.filename))
    if os.path.dirname(staged) != os.path.normpath(staging):
        return None
    published = os.fspath(directory / os.path.basename(staged))
    text = error.strerror if error.strerror is not None else os.strerror(error.errno)
    return OSError(error.errno, text.replace(staged, published), published)


def _numbered(items: Iterable[Any], ids: list[str]) -> Iterator[tuple[str, Any]]:
    for unit_id, unit in items:
        ids.append(unit_id)
        yield str(len(ids)), unit


class _SpooledItems:
    """The spooled units under their own ids, read afresh by every iteration."""

    def __init__(self, ids: list[str], spooled: Iterable[tuple[str, Any]]) -> None:
        self._ids = ids
        self._spooled = spooled

    def __iter__(self) -> Iterator[tuple[str, Any]]:
        return _renamed(self._ids, self._spooled)


def _renamed(ids: list[str], spooled: Iterable[tuple[str, Any]]) -> Iterator[tuple[str, Any]]:
    iterator = iter(spooled)
    try:
        for unit_id, (_number, unit) in zip(ids, iterator, strict=True):
            yield unit_id, unit
    finally:
        close = getattr(iterator, "close", None)
        if close is not None:
            close()


@contextmanager
def _spooled_units(document: Any, cancellation: Any) -> Iterator[tuple[Any, tuple[str, ...]]]:
    """A streamed document's units spooled to a private file on the way through, so that they
    can be written after the locales they carry are known: (the spooled units, readable again
    and again while the block runs; the listed locales followed by the units' own)."""
    locales = list(document.target_locales)
    lifetime = _SplitLifetime()
    lifetime.active = True
    reads: set = set()
    # A stream may repeat a unit id, which a spool file cannot: units are filed under their
    # numbers and given their ids back as they are read.
    ids: list[str] = []
    # Unnamed, so that a killed process leaves nothing behind.
    with tempfile.TemporaryFile() as spool:
        try:
            discovering = _discovering_items(document.items, locales, cancellation)
            _write_spool(
                spool.fileno(),
                _streaming_metadata(
                    document, None, _numbered(discovering, ids), tuple(document.target_locales)
                ),
                cancellation,
                settle=True,
                names=ids,
            )
            raise_if_cancelled(cancellation)
            items = _LazyPavixItems(Path(reopenable_path(spool)), reads, lifetime)
            yield _SpooledItems(ids, items), tuple(locales)
        finally:
            lifetime.active = False
            for read in list(reads):
                read.close()


@contextmanager
def with_unit_locales(document: Any, message: str, cancellation: Any = None) -> Iterator[Any]:
    """The document to write when it selects no target locale: its listed locales followed
    by those only its units carry, these checked by ``check_safe_locales`` with ``message``
    before anything is written (as the PO writer's split does). A streamed document's units
    are spooled to find them, and written from the spool. A document in memory that lists
    none is written as one listing the locales its units carry when they are several: a
    writer not told which of them to write does what it does when they are listed."""
    if (
        type(document) not in (BaseStructure, StreamingStructure)
        or document.target_locale is not None
    ):
        yield document
        return
    if not document.target_locales:
        found = _unlisted_unit_locales(document)
        if len(found) < 2:
            yield document
            return
        check_safe_locales(found, message)
        yield _with_locales(document, document.data.items(), found)
        return
    listed = tuple(document.target_locales)
    if type(document) is StreamingStructure:
        with _spooled_units(document, cancellation) as (items, found):
            # The listed ones are the writer's to check, with its own messages.
            check_safe_locales(found[len(listed) :], message)
            yield _with_locales(document, items, found)
        return
    extra = tuple(each for each in _document_target_locales(document) if each not in listed)
    check_safe_locales(extra, message)
    yield _with_locales(document, document.data.items(), listed + extra)


@contextmanager
def _units_by_locale(
    document: Any, streamed: Any, cancellation: Any = None
) -> Iterator[tuple[Iterable[tuple[str, Any]], tuple[str, ...]]]:
    """The units to write one output per target locale from, and every such locale: the
    listed ones followed by those only the units carry. ``streamed`` is ``document`` as it is
    written (its export projection, say). A document in memory is looked through for its
    units' locales; a stream's units are spooled on the way to find them, and come from the
    spool, readable while the block runs."""
    if type(document) is BaseStructure:
        yield streamed.items, _document_target_locales(document)
        return
    with _spooled_units(streamed, cancellation) as (items, locales):
        yield items, locales


def _unlisted_unit_locales(document: Any) -> tuple[str, ...]:
    """The target locales the units of a document in memory that names none carry (none for
    a stream, whose units are read once: a unit of one holding several is refused as it is
    written)."""
    if (
        type(document) is not BaseStructure
        or document.target_locale is not None
        or document.target_locales
    ):
        return ()
    return _document_target_locales(document)


def _with_locales(document: Any, items: Any, locales: tuple[str, ...]) -> Any:
    return StreamingStructure(
        source_locale=document.source_locale,
        target_locale=None,
        items=items,
        target_locales=locales,
        format_version=document.format_version,
        export_origin=document.export_origin,
        export_timestamp=document.export_timestamp,
        source_language=document.source_language,
        target_language=document.target_language,
        target_languages=document.target_languages,
        extensions=dict(document.extensions),
    )


public_home(
    "pavix.io.locale_outputs",
    check_safe_locales,
    single_path_refusal,
    staged_locale_outputs,
    with_unit_locales,
)
