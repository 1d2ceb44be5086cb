"""The PO exporter: a document as a GNU gettext catalogue, or one catalogue per target
locale in a directory, rendered by the native PO writer and published only when complete.

A catalogue cannot hold the same message twice: a unit whose context and source repeat an
earlier one gets a context made from its unit id, so nothing is lost."""

import os
from collections.abc import Iterable
from functools import partial
from pathlib import Path
from typing import Any, Protocol

from pavix import _nativeformat
from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.locale_outputs import (
    _units_by_locale,
    _unlisted_unit_locales,
    single_path_refusal,
    staged_locale_outputs,
)
from pavix._operation_records import writing_checkers
from pavix._output import atomic as _atomic
from pavix._output.atomic import (
    AsyncExportCancelled,
    _make_parent_directory,
    raise_if_cancelled,
)
from pavix._output.filenames import (
    FILENAME_COLLISION,
    TOO_MANY_OUTPUTS,
    LocaleFilenameError,
    locale_output_names,
)
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.export_projection import prepare_document_checked_by_caller

# Through the package, which imports its submodules at its top (see pavix._importing).
from pavix.messages import plural_rules as _plural_rules

__all__ = ["export_po", "export_po_async"]

Structure = BaseStructure | StreamingStructure


class _Closable(Protocol):
    def close(self) -> None: ...


def _iter_items(document: Structure) -> Iterable[Any]:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _target_output_names(locales: Iterable[str]) -> dict[str, str]:
    try:
        return dict(locale_output_names(tuple(locales), suffix=".po"))
    except LocaleFilenameError as error:
        if error.reason == FILENAME_COLLISION:
            raise make_error(ErrorCode.target_locales_produce_colliding_po_output) from None
        if error.reason == TOO_MANY_OUTPUTS:
            raise make_error(ErrorCode.po_export_supports_at_most_256) from None
        raise make_error(
            ErrorCode.unsafe_target_locale, "PO output filename", error.locale
        ) from None


def _has_suffix(path: Path) -> bool:
    name = path.name
    dot = name.rfind(".")
    return 0 < dot < len(name) - 1


def _plural_defaults(locale: str | None) -> tuple[str | None, list[tuple[str, int]]]:
    """A catalogue's default Plural-Forms for its target locale (None for none) and the
    gettext index of each plural category, which places the forms of plural units that name
    no index of their own."""
    if locale is None:
        return None, []
    indexes = [
        (category.value, index)
        for category, index in _plural_rules.gettext_category_indexes(locale).items()
    ]
    return (_plural_rules.gettext_plural_forms(locale) if locale else None), indexes


def _write_catalogue(
    document: Structure,
    path: Path,
    cancellation: Any,
    projection: bool | None,
    descriptor: int = -1,
) -> None:
    """Writes the catalogue to ``path``, or into ``descriptor`` (an output the caller
    publishes, ``path`` naming it in errors) when one is given."""
    check = None if cancellation is None else partial(raise_if_cancelled, cancellation)
    plural_forms, category_indexes = _plural_defaults(document.target_locale)
    if descriptor < 0:
        _make_parent_directory(path.parent)
    items = iter(_iter_items(document))
    try:
        _nativeformat.export_po_stream(
            document,
            items,
            os.fspath(path),
            check,
            plural_forms,
            document.export_origin or None,
            projection,
            category_indexes=category_indexes,
            descriptor=descriptor,
        )
    finally:
        _close_iterator(items)


def _write_locale_catalogues(
    document: Structure, path: Path, cancellation: Any, projection: bool | None
) -> None:
    """One catalogue per target locale in the folder ``path``: the units are read once,
    each copied onto every locale as the streaming target split copies it, and every
    catalogue is checked before any is published."""
    streamed = (
        prepare_document_checked_by_caller(document, projection is not False)
        if type(document) is BaseStructure or projection is not None
        else document
    )
    check = None if cancellation is None else partial(raise_if_cancelled, cancellation)
    with _units_by_locale(document, streamed, cancellation) as (items, locales):
        names = _target_output_names(locales)
        catalogues = _nativeformat.PoLocaleCatalogues(
            streamed,
            [(locale, *_plural_defaults(locale)) for locale in locales],
            streamed.export_origin or None,
        )
        iterator = iter(items)
        try:
            catalogues.add_items(iterator, check)
        finally:
            _close_iterator(iterator)
    path.mkdir(parents=True, exist_ok=True)
    with staged_locale_outputs(path) as staging:
        for index, locale in enumerate(locales):
            raise_if_cancelled(cancellation)
            # Through the atomic output, which keeps the set's files without a name.
            staged = staging / names[locale]
            with _atomic.atomic_output_path(staged, "wb", cancellation=cancellation) as stream:
                # Named in errors as the catalogue the caller will find.
                named = os.fspath(path / names[locale])
                catalogues.write(index, named, stream.fileno(), check)


def _export_po_impl(
    document: Structure, path: Path, cancellation: Any, projection: bool | None = None
) -> None:
    """``projection`` true or false resolves or literalises the units' placeholders on the
    way, as the export projection does; none takes them as they are."""
    raise_if_cancelled(cancellation)
    # A document naming no locale whose units carry several is written as one listing them.
    locales = document.target_locales or _unlisted_unit_locales(document)
    per_locale = bool(document.target_locales) or len(locales) > 1
    if document.target_locale is not None or not per_locale:
        _write_catalogue(document, path, cancellation, projection)
        return
    if _has_suffix(path):
        raise single_path_refusal(
            error_text(ErrorCode.po_single_path_needs_locale), locales, path=path
        )
    _target_output_names(locales)
    _write_locale_catalogues(document, path, cancellation, projection)


@names_output("filepath")
def _export(
    document: Structure, filepath: Any, resolve_placeholders: bool, cancellation: Any
) -> None:
    """The body of every PO write: the native writer applies the export projection to each
    unit as it takes it. A cancellation of this call's own event ends it quietly, any other
    ``AsyncExportCancelled`` (one raised by the document's own stream) is an error."""
    try:
        _export_po_impl(document, Path(filepath), cancellation, resolve_placeholders)
    except AsyncExportCancelled:
        if cancellation is None or not cancellation.is_set():
            raise


_checks = writing_checkers(__name__)


# export_po and export_po_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_po")
def export_po(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as a gettext catalogue, or one catalogue per target locale in the
    directory ``filepath`` when it has several and none is selected."""
    _checks.export_po(document, filepath, resolve_placeholders)
    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_po_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_po`` on a cancellable worker thread; the arguments are checked at the call."""
    _checks.export_po_async(document, filepath, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


# End of the functions made from the rows.
public_home("pavix.exporters.po", export_po, export_po_async)
