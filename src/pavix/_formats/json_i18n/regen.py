"""JSON i18n regeneration: an original key/value localisation file rewritten with the
document's translations in its string values.

Tokens are copied as they stand in the original (escapes and number spellings included);
only the white space between them is regenerated, in one layout chosen by the indent. The
translations are spooled first into a private index keyed by JSON path and locale, so the
document is read once and never held in memory; the original is then streamed.

A file is multilingual exactly when the JSON i18n reader reads it as one (two or more
locale roots at the top level): each target locale's root member is then rewritten, and a
target locale without an object member gets a translated copy of the source locale's one.
Every other file is one translation tree whose paths start at the root.

The work is native (``pavix.pavixcore.json_regen``); a run logs how many values it replaced
and how many units of the document matched no value of the original, and fails, writing
nothing, when one of those units holds a translation.
"""

from __future__ import annotations

import logging
import os
from typing import Any

from pavix._formats._shared.public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.regen import _SourceWatch, _unplaced_message
from pavix.io.atomic import atomic_output_path, run_cancellable_export
from pavix.pavixcore import json_regen as _native

__all__ = ["regenerate_json_i18n", "regenerate_json_i18n_async"]

Structure = BaseStructure | StreamingStructure

_MAX_TARGET_LOCALES = _native.MAX_TARGET_LOCALES
_MAX_LOCALE_CHARS = _native.MAX_LOCALE_CHARS
_MAX_INDENT = _native.MAX_INDENT
_MAX_JSON_DEPTH = _native.MAX_JSON_DEPTH
_MAX_CAPTURE_CHARS = _native.MAX_CAPTURE_CHARS


def _regenerate_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    indent: int,
    cancellation: Any,
) -> None:
    original = os.fspath(original_filepath)
    watch = _SourceWatch(original, "JSON")
    with _native.JsonRegeneration(document, original, target_locale, indent, cancellation) as run:
        with atomic_output_path(output_path, "wb", cancellation=cancellation) as output:
            output.flush()
            applied, unmet, unplaced = run.write(output.fileno())
            # A translated unit whose path the original lacks has no place: no success.
            if unplaced is not None:
                raise ValueError(_unplaced_message("JSON i18n", original, unplaced))
            watch.check()
    logging.getLogger(__name__).info(
        "JSON i18n regeneration: %d units applied, %d keys never met", applied, unmet
    )


def regenerate_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None:
    _regenerate_json_i18n(
        document,
        original_filepath,
        output_path,
        target_locale=target_locale,
        indent=indent,
        cancellation=None,
    )


async def regenerate_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None:
    def work(cancellation: Any) -> None:
        _regenerate_json_i18n(
            document,
            original_filepath,
            output_path,
            target_locale=target_locale,
            indent=indent,
            cancellation=cancellation,
        )

    await run_cancellable_export(work)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.json_i18n_regen", regenerate_json_i18n, regenerate_json_i18n_async)
