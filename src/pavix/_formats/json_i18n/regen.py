"""JSON i18n regeneration: an original key/value localisation file rewritten with the
document's translations in its string values.

Tokens are copied as they stand in the original (escapes and number spellings included);
only the white space between them is regenerated, in one layout chosen by the indent. The
translations are spooled first into a private index keyed by JSON path and locale, so the
document is read once and never held in memory; the original is then streamed.

A file is multilingual when the JSON i18n reader reads it as one (two or more locale roots
at the top level), or when its source locale's member holds an object and a target locale
stands at the root (a text or null, say) or is declared by the document: each target
locale's root member is then rewritten, and a target locale without an object member gets
a translated copy of the source locale's one (units the reader read as one tree lose the
source member's name from their paths). Every other file is one translation tree whose
paths start at the root. A translation is placed only where a value of its own locale was
written; one that found none fails the run, naming its unit.

The work is native (``pavix.pavixcore.json_regen``); a run logs how many values it replaced
and how many units of the document matched no value of the original, and fails, writing
nothing, when one of those units holds a translation.
"""

import os
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.regeneration import (
    _regenerate,
    _regenerate_async,
    _SourceWatch,
    log_tally,
)
from pavix._operation_records import writing_checkers
from pavix._output.atomic import atomic_output_path
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.pavixcore import json_regen as _native

# What pavix.exporters.json_i18n_regen publishes; regen_json_i18n and its twin are published
# by pavix.exporters.regen with the other formats' regenerations.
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
    with (
        watch,
        _native.JsonRegeneration(document, original, target_locale, indent, cancellation) as run,
    ):
        staging = atomic_output_path(output_path, "wb", cancellation=cancellation)
        with staging as output:
            output.flush()
            applied, unmet, unplaced, skipped = run.write(staging.writer_target())
            # A translated unit whose path the original lacks has no place: no success.
            if unplaced is not None:
                raise make_error(
                    ErrorCode.regeneration_unplaced, "JSON i18n", os.fsdecode(original), unplaced
                )
            watch.check()
    log_tally("JSON i18n", original, applied, unmet)
    if skipped:
        logger.warning(error_text(ErrorCode.json_i18n_regen_leaves_skipped, original, skipped))


@names_output("output_path")
def _regen_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    indent: int,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    """The body of ``pavix.exporters.regen``'s JSON i18n entries: the rewrite of the units
    projected for export."""
    _regenerate_json_i18n(
        prepare_document_checked_by_caller(document, resolve_placeholders),
        original_filepath,
        output_path,
        target_locale=target_locale,
        indent=indent,
        cancellation=cancellation,
    )


# regenerate_json_i18n and regenerate_json_i18n_async, from their row.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.regeneration_entries((_operations.JSON_I18N_REWRITE,), prefix="regenerate_")
def regenerate_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None:
    _regenerate(
        _regenerate_json_i18n,
        "regenerate_json_i18n",
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
    )


async def regenerate_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None:
    await _regenerate_async(
        _regenerate_json_i18n,
        "regenerate_json_i18n",
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.json_i18n_regen", regenerate_json_i18n, regenerate_json_i18n_async)

_checks = writing_checkers(__name__)


# regen_json_i18n and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("json_i18n")
def regen_json_i18n(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> None:
    _checks.regen_json_i18n(
        document, original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _regen_json_i18n(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_json_i18n_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    indent: int = 2,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_json_i18n_async(
        document, original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import regenerate_on_worker
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return regenerate_on_worker(
        _regen_json_i18n,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_json_i18n, regen_json_i18n_async)
