"""One-call file-to-file conversions, for callers that do not need a document.

Each function checks its arguments once, then calls by name the unchecked function that does
the work (a conversion of the import pipeline, the JSONL unit-stream writer or a from-JSON
writer), whose module is loaded on the first call. ``async_`` holds the awaitable twins.
"""

from __future__ import annotations

import os

from pavix import _checking, _operation_records
from pavix._lazy_face import lazy_face
from pavix._reading.projection import ProjectionOptions
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import ConversionStats

TYPE_CHECKING = False
if TYPE_CHECKING:
    from types import NoneType
    from typing import Any


# Lazy: the awaitable twins need the event loop.
__getattr__, __dir__ = lazy_face(globals(), {"async_": "pavix.quick_parse.async_"})

__all__ = [
    "async_",
    "csv_to_xliff",
    "tmx_from_json",
    "tmx_to_csv",
    "tmx_to_json",
    "tmx_to_tmx",
    "tmx_to_xliff",
    "xliff_from_json",
    "xlsx_to_xliff",
]


def _tmx_to_json(source, output, source_language, target_language, projection):
    """Writes the units of ``source`` as JSONL to ``output`` on an event loop of its own;
    returns the path written."""
    # The event loop and the JSONL writer are imported by the first call: importing the
    # conversions (or ``pavix.convert``) loads neither.
    from pavix._coroutines.own_loop import run_on_own_loop
    from pavix._formats.jsonl.writer import _write

    return run_on_own_loop(
        _write(source, output, None, source_language, target_language, projection)
    )


def _tmx_from_json(source_json, target_tmx):
    """Writes a JSON document dump as TMX, placeholders resolved as the exporter's default."""
    # The writers load with their first use.
    from pavix._formats.tmx.writer import _export_from_json_checked_by_caller

    _export_from_json_checked_by_caller(source_json=source_json, target_tmx=target_tmx)


def _xliff_from_json(source_json, target_xliff):
    """Writes a JSON document dump as XLIFF 1.2, placeholders resolved as the exporter's
    default."""
    # Lazy: the XLIFF writer loads with the first conversion.
    from pavix._formats.xliff.writer import _export_from_json, _refuse_output_over_source

    _refuse_output_over_source(source_json=source_json, target_xliff=target_xliff)
    _export_from_json(
        source_json=source_json,
        target_xliff=target_xliff,
        resolve_placeholders=True,
        cancellation=None,
    )


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = _operation_records.conversion_rows(__name__)
# Each function checks its arguments through ``_checks`` by its row, then calls, by name, the
# function that converts arguments checked already.
_INNER = {
    "tmx_to_json": "_tmx_to_json",
    "tmx_to_csv": "pavix.importers._conversions:_convert_tmx_to_csv_with",
    "tmx_to_tmx": "pavix.importers._conversions:_convert_tmx_to_tmx_with",
    "tmx_to_xliff": "pavix.importers._conversions:_convert_tmx_to_xliff_with",
    "csv_to_xliff": "pavix.importers._conversions:_convert_csv_to_xliff_with",
    "xlsx_to_xliff": "pavix.importers._conversions:_convert_xlsx_to_xliff_with",
    "tmx_from_json": "_tmx_from_json",
    "xliff_from_json": "_xliff_from_json",
}
_checks = _checking.checkers(_ROWS, "quick_parse.")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=_INNER)
def tmx_to_json(
    source: str | os.PathLike[str],
    output: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
):
    "Writes the units of ``source`` as JSONL to ``output`` on an event loop of its own;\nreturns the path written."
    (
        source,
        output,
        source_language,
        target_language,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.tmx_to_json(
        source,
        output,
        source_language,
        target_language,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _tmx_to_json(
        source=source,
        output=output,
        source_language=source_language,
        target_language=target_language,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def tmx_to_csv(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """Does what ``pavix.importers.convert_tmx_to_csv`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source,
        target,
        source_language,
        target_language,
    ) = _checks.tmx_to_csv(source, target, source_language, target_language)
    from pavix.importers._conversions import _convert_tmx_to_csv_with

    return _convert_tmx_to_csv_with(
        source=source,
        target=target,
        source_language=source_language,
        target_language=target_language,
    )


def tmx_to_tmx(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """Does what ``pavix.importers.convert_tmx_to_tmx`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source,
        target,
        source_language,
        target_language,
    ) = _checks.tmx_to_tmx(source, target, source_language, target_language)
    from pavix.importers._conversions import _convert_tmx_to_tmx_with

    return _convert_tmx_to_tmx_with(
        source=source,
        target=target,
        source_language=source_language,
        target_language=target_language,
    )


def tmx_to_xliff(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """Does what ``pavix.importers.convert_tmx_to_xliff`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source,
        target,
        source_language,
        target_language,
    ) = _checks.tmx_to_xliff(source, target, source_language, target_language)
    from pavix.importers._conversions import _convert_tmx_to_xliff_with

    return _convert_tmx_to_xliff_with(
        source=source,
        target=target,
        source_language=source_language,
        target_language=target_language,
    )


def csv_to_xliff(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    progress: bool = True,
) -> NoneType:
    """Does what ``pavix.importers.convert_csv_to_xliff`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source,
        target,
        source_locale,
        target_locale,
        progress,
    ) = _checks.csv_to_xliff(source, target, source_locale, target_locale, progress)
    from pavix.importers._conversions import _convert_csv_to_xliff_with

    return _convert_csv_to_xliff_with(
        source=source,
        target=target,
        source_locale=source_locale,
        target_locale=target_locale,
        progress=progress,
    )


def xlsx_to_xliff(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    progress: bool = True,
) -> NoneType:
    """Does what ``pavix.importers.convert_xlsx_to_xliff`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source,
        target,
        source_locale,
        target_locale,
        progress,
    ) = _checks.xlsx_to_xliff(source, target, source_locale, target_locale, progress)
    from pavix.importers._conversions import _convert_xlsx_to_xliff_with

    return _convert_xlsx_to_xliff_with(
        source=source,
        target=target,
        source_locale=source_locale,
        target_locale=target_locale,
        progress=progress,
    )


def tmx_from_json(source_json: Any, target_tmx: Any) -> NoneType:
    """Does what ``pavix.exporters.export_tmx_from_json`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source_json,
        target_tmx,
    ) = _checks.tmx_from_json(source_json, target_tmx)
    return _tmx_from_json(source_json=source_json, target_tmx=target_tmx)


def xliff_from_json(source_json: Any, target_xliff: Any) -> NoneType:
    """Does what ``pavix.exporters.export_xliff_from_json`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        source_json,
        target_xliff,
    ) = _checks.xliff_from_json(source_json, target_xliff)
    return _xliff_from_json(source_json=source_json, target_xliff=target_xliff)


# End of the functions made from the rows.
