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

from pavix.io.filenames import UNSAFE_LOCALE, LocaleFilenameError, locale_output_names

__all__ = [
    "check_safe_locales",
    "single_path_refusal",
    "staged_locale_outputs",
    "with_unit_locales",
]


def single_path_refusal(needs: str, locales: Iterable[str], *, argument: str | None = None) -> str:
    """The message refusing one output path for a document of several target locales
    (``needs`` is the sentence saying so), with the ways out: choose a locale (the call's
    ``argument``, else the document's ``target_locale``) or give a folder."""
    listing = ", ".join(repr(locale) for locale in list(locales)[:5])
    chooser = f"pass {argument} as" if argument else "set the document's target_locale to"
    return (
        f"{needs}: {chooser} one of {listing}, or give a folder path without a suffix to "
        "write one file per locale"
    )


def check_safe_locales(locales: Iterable[str], message: str) -> None:
    """Raises ``ValueError(message + repr(locale))`` for the first locale that no file name
    could carry safely (a path separator, "..", a control character): such a name is no
    locale, whatever the output does with it."""
    for locale in locales:
        try:
            locale_output_names((locale,), suffix="")
        except LocaleFilenameError as error:
            if error.reason == UNSAFE_LOCALE:
                raise ValueError(message + repr(locale)) from None


@contextmanager
def staged_locale_outputs(directory: Path) -> Iterator[Path]:
    """A private folder inside ``directory`` for the files of one set. When the block ends
    without an error each file moves to ``directory`` under its name (a file it replaces
    lends it its mode); on any error the staged files are removed and ``directory`` keeps
    what it had."""
    staging = Path(tempfile.mkdtemp(prefix=".pavix-outputs-", dir=directory))
    try:
        yield staging
        for staged in sorted(staging.iterdir()):
            published = directory / staged.name
            # A new file keeps the mode the output helper gave it.
            with suppress(FileNotFoundError):
                os.chmod(staged, stat.S_IMODE(os.stat(published).st_mode))
            os.replace(staged, published)
    finally:
        shutil.rmtree(staging, ignore_errors=True)


@contextmanager
def with_unit_locales(document: Any, message: str) -> Iterator[Any]:
    """The document to write when it lists target locales and selects none: its listed
    locales followed by those only its units carry, these checked by ``check_safe_locales``
    with ``message`` before anything is written (as the PO writer's split does). A streamed
    document is yielded as it is: its units can be read only once."""
    from pavix.data.structure import BaseStructure, StreamingStructure
    from pavix.data.targets import _document_target_locales

    if (
        type(document) is not BaseStructure
        or document.target_locale is not None
        or not document.target_locales
    ):
        yield document
        return
    listed = tuple(document.target_locales)
    extra = tuple(each for each in _document_target_locales(document) if each not in listed)
    # The listed ones are the writer's to check, with its own messages.
    check_safe_locales(extra, message)
    locales = listed + extra
    yield StreamingStructure(
        source_locale=document.source_locale,
        target_locale=None,
        items=document.data.items(),
        target_locales=locales,
        format_version=document.format_version,
        export_origin=document.export_origin,
        export_timestamp=document.export_timestamp,
        source_language=document.source_language,
        target_language=document.target_language,
        target_languages=document.target_languages,
        extensions=dict(document.extensions),
    )
