"""The JSON i18n exporter: one key/value JSON file (flat, or nested along the keys' paths),
or one file per target locale in a directory, written natively and published atomically.

A single flat file is written straight from the units, and so is a single nested file of a
document whose units come grouped by path; other nested output and per-locale files go through
a key tree spooled in a private SQLite database first, where a later unit wins a conflict of
keys."""

import os
from collections.abc import Iterable, Sequence
from functools import partial
from pathlib import Path
from typing import Any, Protocol

from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.locale_outputs import (
    single_path_refusal,
    staged_locale_outputs,
    with_unit_locales,
)
from pavix._operation_records import writing_checkers
from pavix._output import atomic as _atomic
from pavix._output.atomic import _native_output_from_source, raise_if_cancelled
from pavix._output.filenames import FILENAME_COLLISION, LocaleFilenameError, locale_output_names
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import exporters_json_i18n as _native

__all__ = ["export_json_i18n", "export_json_i18n_async"]

Structure = BaseStructure | StreamingStructure

_MAX_TARGET_LOCALES = 256


class _Closable(Protocol):
    def close(self) -> None: ...


def _iter_items(document: Structure) -> Iterable[Any]:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _document_target_locales(document: Structure) -> tuple[str, ...]:
    locales: Sequence[str] = document.target_locales
    if not locales and document.target_locale is not None:
        locales = (document.target_locale,)
    if len(locales) > _MAX_TARGET_LOCALES:
        raise make_error(ErrorCode.json_i18n_export_supports_at_most, _MAX_TARGET_LOCALES)
    return tuple(dict.fromkeys(locales))


def _locale_output_names(locales: Sequence[str]) -> dict[str, str]:
    try:
        return dict(locale_output_names(locales, suffix=".json"))
    except LocaleFilenameError as error:
        if error.reason == FILENAME_COLLISION:
            raise make_error(ErrorCode.target_locales_produce_colliding_json_filenames) from None
        raise make_error(ErrorCode.unsafe_target_locale, "JSON filename", error.locale) from None


class _Ungrouped(Exception):
    """A unit broke the grouping its nested file was being written in."""


def _write_grouped(
    document: BaseStructure,
    path: Path,
    locale: str | None,
    check: Any,
    resolve_placeholders: bool,
    cancellation: Any,
) -> bool:
    """The nested file written as the units are read, while they come grouped by path; False,
    the output discarded, once one does not (the document changed after it was looked at).
    The units are read again for the spool then, which only a document's own units allow."""
    items = iter(document.data.items())
    output = _atomic.atomic_output_path(path, "wb", cancellation=cancellation)
    try:
        with output:
            if not _native.write_grouped_items(
                output.writer_target(),
                items,
                locale,
                check,
                resolve_placeholders,
                document.target_locale,
            ):
                raise _Ungrouped
    except _Ungrouped:
        return False
    finally:
        _close_iterator(items)
    return True


def _has_suffix(path: Path) -> bool:
    name = path.name
    dot = name.rfind(".")
    return 0 < dot < len(name) - 1


def _export_json_i18n(
    document: Structure, filepath: Any, nested: bool, resolve_placeholders: bool, cancellation: Any
) -> None:
    path = Path(filepath)
    locales = _document_target_locales(document)
    directory = document.target_locale is None and len(locales) > 1
    if directory and _has_suffix(path):
        needs = error_text(ErrorCode.single_path_needs_locale, "JSON i18n")
        raise single_path_refusal(needs, locales, path=path)
    if document.target_locale:
        locale = document.target_locale
    else:
        locale = locales[0] if locales else None
    names = _locale_output_names(locales) if directory else {}
    check = None if cancellation is None else partial(raise_if_cancelled, cancellation)

    if not directory and not nested:
        items = iter(_iter_items(document))
        _native_output_from_source(
            path,
            items,
            lambda output: _native.write_flat_items(
                output, items, locale, check, resolve_placeholders
            ),
            cancellation=cancellation,
        )
        return

    if (
        not directory
        and type(document) is BaseStructure
        and _native.comes_grouped(document.data.items())
        and _write_grouped(document, path, locale, check, resolve_placeholders, cancellation)
    ):
        return

    spooled = list(locales) if directory else ([] if locale is None else [locale])
    spool = _native.Spool(nested, spooled)
    try:
        items = iter(_iter_items(document))
        try:
            spool.add_items(items, check, resolve_placeholders, document.target_locale)
        finally:
            _close_iterator(items)
        spool.finish()
        raise_if_cancelled(cancellation)
        if not directory:
            output = _atomic.atomic_output_path(path, "wb", cancellation=cancellation)
            with output:
                spool.write(output.writer_target(), nested, locale, check)
            return
        path.mkdir(parents=True, exist_ok=True)
        # The files of the set are published together, or none of them.
        with staged_locale_outputs(path) as staging:
            for each in locales:
                raise_if_cancelled(cancellation)
                output = _atomic.atomic_output_path(
                    staging / names[each], "wb", cancellation=cancellation
                )
                with output:
                    spool.write(output.writer_target(), nested, each, check)
    finally:
        spool.close()


@names_output("filepath")
def _export(
    document: Structure, filepath: Any, nested: bool, resolve_placeholders: bool, cancellation: Any
) -> None:
    # A target locale only the units carry gets its file like a listed one. The writer
    # projects each unit's placeholders itself as it reads the unit.
    with with_unit_locales(
        document, error_text(ErrorCode.unsafe_target_locale_opening, "JSON filename"), cancellation
    ) as located:
        _export_json_i18n(located, filepath, nested, resolve_placeholders, cancellation)


_checks = writing_checkers(__name__)


# export_json_i18n and export_json_i18n_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_json_i18n")
def export_json_i18n(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    nested: bool = True,
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as JSON i18n: nested along the keys' dotted paths, or flat."""
    _checks.export_json_i18n(document, filepath, nested, resolve_placeholders)
    _export(
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_json_i18n_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    nested: bool = True,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_json_i18n`` on a cancellable worker thread; the arguments are checked at the
    call."""
    _checks.export_json_i18n_async(document, filepath, nested, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
public_home("pavix.exporters.json_i18n", export_json_i18n, export_json_i18n_async)
