"""The HTML exporter: a minimal page built from the units, or a copy of a source page in
which every element the HTML reader turned into a unit carries its translation and
everything else stays as it was. A document without a selected target locale that lists
target locales, or whose units carry several, is written as one page per locale,
"index.<locale>.html", into a directory.

The source page is read twice, bound by element ordinals: pass 1 indexes the translatable
elements with the reader's own page pass, the units' translations are loaded into a private
SQLite spool, and pass 2 parses the page again and writes it with the translations put in.
The page's file status is compared between the passes, so a page changed meanwhile fails
the export instead of producing a page that mixes two versions; a translated unit no element
of the page holds fails it too, before anything is written, rather than being dropped.
"""

import os
from collections.abc import Mapping, Sequence
from pathlib import Path
from typing import Any, Protocol

from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.locale_outputs import (
    _unlisted_unit_locales,
    single_path_refusal,
    staged_locale_outputs,
)
from pavix._operation_records import writing_checkers
from pavix._output import atomic as _atomic
from pavix._output.atomic import AsyncExportCancelled, _make_parent_directory, raise_if_cancelled
from pavix._output.filenames import FILENAME_COLLISION, LocaleFilenameError, locale_output_names
from pavix._output.output_failures import names_output
from pavix._output.source_fingerprint import source_fingerprint
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.data.targets import StreamingTargetSplit
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.pavixcore import exporters_html as _native

__all__ = ["export_html", "export_html_async"]

Structure = BaseStructure | StreamingStructure

_MAX_TARGET_LOCALES = 256


class _Closable(Protocol):
    def close(self) -> None: ...


def _iter_items(document: Structure) -> Any:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _locale_output_names(locales: Sequence[str]) -> Mapping[str, str]:
    if len(locales) > _MAX_TARGET_LOCALES:
        raise make_error(ErrorCode.html_export_supports_at_most_target, _MAX_TARGET_LOCALES)
    unique = list(dict.fromkeys(locales))
    try:
        names = locale_output_names(unique, prefix="index.", suffix=".html")
    except LocaleFilenameError as error:
        if error.reason == FILENAME_COLLISION:
            raise make_error(ErrorCode.target_locales_produce_colliding_html_filenames) from None
        raise make_error(ErrorCode.unsafe_target_locale, "HTML filename", error.locale) from None
    return dict(names)


def _page_language(document: Structure) -> str:
    return document.target_locale or document.source_locale


def _export_minimal(document: Structure, output: Path, cancellation: Any) -> None:
    items = _iter_items(document)
    try:
        page = _atomic.atomic_output_path(output, "wb", cancellation=cancellation)
        with page:
            _native.write_minimal_page(
                iter(items),
                page.writer_target(),
                _page_language(document),
                cancellation,
                document.target_locale,
            )
    finally:
        _close_iterator(items)


def _export_from_source(document: Structure, output: Path, source: Path, cancellation: Any) -> None:
    raise_if_cancelled(cancellation)
    fingerprint = source_fingerprint(source)
    try:
        _write_from_source(document, output, source, fingerprint, cancellation)
    except AsyncExportCancelled:
        raise
    except Exception as error:
        # Whatever a page saved meanwhile made the passes meet, the run says it changed.
        if _source_changed(source, fingerprint):
            raise _source_changed_error(source) from error
        raise


def _source_changed(source: Path, fingerprint: Any) -> bool:
    try:
        return source_fingerprint(source) != fingerprint
    except OSError:
        return True


def _source_changed_error(source: Path) -> RuntimeError:
    return make_error(ErrorCode.html_source_changed, os.fsdecode(source))


def _write_from_source(
    document: Structure, output: Path, source: Path, fingerprint: Any, cancellation: Any
) -> None:
    spool = _native.ExportSpool(cancellation)
    try:
        if not spool.index_source(os.fspath(source)):
            _export_minimal(document, output, cancellation)
            return
        items = _iter_items(document)
        try:
            spool.add_units(iter(items), document.target_locale)
        finally:
            _close_iterator(items)
        if _source_changed(source, fingerprint):
            raise _source_changed_error(source)
        unplaced = spool.first_unplaced()
        if unplaced is not None:
            raise make_error(ErrorCode.regeneration_unplaced, "HTML", os.fsdecode(source), unplaced)
        page = _atomic.atomic_output_path(output, "wb", cancellation=cancellation)
        with page:
            spool.write_document(os.fspath(source), page.writer_target(), document.target_locale)
            if _source_changed(source, fingerprint):
                raise _source_changed_error(source)
    finally:
        spool.close()


def _export_html_single(
    document: Structure, path: Path, source_html: Any, cancellation: Any
) -> None:
    _make_parent_directory(path.parent)
    _write_page(document, path, source_html, cancellation)


def _write_page(document: Structure, path: Path, source_html: Any, cancellation: Any) -> None:
    if source_html is None:
        _export_minimal(document, path, cancellation)
    else:
        _export_from_source(document, path, Path(source_html), cancellation)


@names_output("filepath")
def _export(
    document: Structure,
    filepath: Any,
    source_html: Any,
    *,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    # A translation that cannot place a token of the page names the page beside its unit.
    page = None if source_html is None else os.fsdecode(source_html)
    # A document naming no locale whose units carry several is written as one listing them.
    unlisted = _unlisted_unit_locales(document)
    prepared = prepare_document_checked_by_caller(document, resolve_placeholders, page)
    path = Path(filepath)
    locales = prepared.target_locales or unlisted
    per_locale = bool(prepared.target_locales) or len(locales) > 1
    if prepared.target_locale is not None or not per_locale:
        _export_html_single(prepared, path, source_html, cancellation)
        return
    if path.suffix:
        _close_iterator(prepared.items)
        raise single_path_refusal(
            error_text(ErrorCode.single_path_needs_locale, "HTML"), locales, path=path
        )
    try:
        _locale_output_names(locales)
    except BaseException:
        _close_iterator(prepared.items)
        raise
    # The split finds the locales the units carry beside the listed ones: each gets its
    # page, and each is checked before any page is written.
    with StreamingTargetSplit(prepared, _cancellation=cancellation) as documents:
        names = _locale_output_names(tuple(documents))
        path.mkdir(parents=True, exist_ok=True)
        with staged_locale_outputs(path) as staging:
            for locale, localized in documents.items():
                raise_if_cancelled(cancellation)
                # The set's folder is made only if a page needs it: pages stay unnamed.
                _write_page(localized, staging / names[locale], source_html, cancellation)


_checks = writing_checkers(__name__)


# export_html and export_html_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_html")
def export_html(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_html: str | os.PathLike[str] | None = None,
    *,
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as HTML: the source page translated, or a minimal page."""
    _checks.export_html(document, filepath, source_html, resolve_placeholders)
    from pavix._output.output_guard import refuse_export_over_read_file

    refuse_export_over_read_file(document, filepath, "source_html", source_html)
    _export(
        document=document,
        filepath=filepath,
        source_html=source_html,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_html_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_html: str | os.PathLike[str] | None = None,
    *,
    resolve_placeholders: bool = True,
) -> Any:
    """``export_html`` on a cancellable worker thread."""
    _checks.export_html_async(document, filepath, source_html, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._output.output_guard import refuse_export_over_read_file

    refuse_export_over_read_file(document, filepath, "source_html", source_html)
    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        source_html=source_html,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
public_home("pavix.exporters.html", export_html, export_html_async)
