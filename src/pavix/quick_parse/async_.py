"""Awaitable twins of the quick conversions of ``pavix.quick_parse``.

Calling one checks its arguments and builds the awaitable; the work starts when it is
awaited. The blocking conversions run on a worker thread of the caller's event loop without
a cancellation event (a cancelled await leaves the conversion running to its end);
``tmx_to_json`` and ``xliff_from_json`` run cancellable on the caller's loop.
"""

import asyncio
import os

from pavix import _checking, _operation_records
from pavix._coroutines.coroutine_function import coroutine_function
from pavix._reading.projection import ProjectionOptions
from pavix._types.content import TagSyntax, UnsupportedTagPolicy

__all__ = [
    "csv_to_xliff",
    "tmx_from_json",
    "tmx_to_csv",
    "tmx_to_json",
    "tmx_to_tmx",
    "tmx_to_xliff",
    "xliff_from_json",
    "xlsx_to_xliff",
]


async def _tmx_to_json(source, output, source_language, target_language, projection):
    """Writes the units of ``source`` as JSONL to ``output``; resolves to the path."""
    # Loaded when awaited, like the conversions above: the JSONL writer loads with its first use.
    from pavix._formats.jsonl.writer import _write

    return await _write(source, output, None, source_language, target_language, projection)


async def _xliff_from_json(source_json, target_xliff):
    """Exports a JSON document dump as XLIFF 1.2, cancellably."""
    # Looked up at each call, like the conversions above: the writers load with their first use.
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.xliff.writer import _export_from_json, _refuse_output_over_source

    _refuse_output_over_source(source_json=source_json, target_xliff=target_xliff)
    return await on_worker(
        _export_from_json,
        source_json=source_json,
        target_xliff=target_xliff,
        resolve_placeholders=True,
    )


def _on_worker_thread(conversion):
    async def run(*args, **kwargs):
        """Runs the conversion on a worker thread of the event loop; a cancelled await leaves
        it running to its end."""
        return await asyncio.to_thread(conversion(), *args, **kwargs)

    return run


def _conversions():
    # Imported when a conversion is awaited: the pipeline and the writers load with its first use.
    import pavix.importers._conversions as conversions

    return conversions


def _tmx_from_json_writer():
    # The writers load with their first use.
    from pavix._formats.tmx.writer import _export_from_json_checked_by_caller

    return _export_from_json_checked_by_caller


# The conversions of arguments checked already.
_tmx_to_csv = _on_worker_thread(lambda: _conversions()._convert_tmx_to_csv_with)
_tmx_to_tmx = _on_worker_thread(lambda: _conversions()._convert_tmx_to_tmx_with)
_tmx_to_xliff = _on_worker_thread(lambda: _conversions()._convert_tmx_to_xliff_with)
_csv_to_xliff = _on_worker_thread(lambda: _conversions()._convert_csv_to_xliff_with)
_xlsx_to_xliff = _on_worker_thread(lambda: _conversions()._convert_xlsx_to_xliff_with)
_tmx_from_json = _on_worker_thread(_tmx_from_json_writer)

# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = _operation_records.conversion_rows(__name__, awaitable=True)
# Each function checks its arguments through ``_checks`` by its row, then calls, by name, the
# function that converts arguments checked already.
_INNER = {
    "tmx_to_json": "_tmx_to_json",
    "tmx_to_csv": "_tmx_to_csv",
    "tmx_to_tmx": "_tmx_to_tmx",
    "tmx_to_xliff": "_tmx_to_xliff",
    "csv_to_xliff": "_csv_to_xliff",
    "xlsx_to_xliff": "_xlsx_to_xliff",
    "tmx_from_json": "_tmx_from_json",
    "xliff_from_json": "_xliff_from_json",
}
_checks = _checking.checkers(_ROWS, "quick_parse.async_.")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=_INNER)
@coroutine_function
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
    """Writes the units of ``source`` as JSONL to ``output``; resolves to the path."""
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


@coroutine_function
def tmx_to_csv(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
):
    "Runs the conversion on a worker thread of the event loop; a cancelled await leaves\nit running to its end."
    (
        source,
        target,
        source_language,
        target_language,
    ) = _checks.tmx_to_csv(source, target, source_language, target_language)
    return _tmx_to_csv(
        source=source,
        target=target,
        source_language=source_language,
        target_language=target_language,
    )


@coroutine_function
def tmx_to_tmx(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
):
    "Runs the conversion on a worker thread of the event loop; a cancelled await leaves\nit running to its end."
    (
        source,
        target,
        source_language,
        target_language,
    ) = _checks.tmx_to_tmx(source, target, source_language, target_language)
    return _tmx_to_tmx(
        source=source,
        target=target,
        source_language=source_language,
        target_language=target_language,
    )


@coroutine_function
def tmx_to_xliff(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
):
    "Runs the conversion on a worker thread of the event loop; a cancelled await leaves\nit running to its end."
    (
        source,
        target,
        source_language,
        target_language,
    ) = _checks.tmx_to_xliff(source, target, source_language, target_language)
    return _tmx_to_xliff(
        source=source,
        target=target,
        source_language=source_language,
        target_language=target_language,
    )


@coroutine_function
def csv_to_xliff(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    progress: bool = True,
):
    "Runs the conversion on a worker thread of the event loop; a cancelled await leaves\nit running to its end."
    (
        source,
        target,
        source_locale,
        target_locale,
        progress,
    ) = _checks.csv_to_xliff(source, target, source_locale, target_locale, progress)
    return _csv_to_xliff(
        source=source,
        target=target,
        source_locale=source_locale,
        target_locale=target_locale,
        progress=progress,
    )


@coroutine_function
def xlsx_to_xliff(
    source: str | os.PathLike[str],
    target: str | os.PathLike[str],
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    progress: bool = True,
):
    "Runs the conversion on a worker thread of the event loop; a cancelled await leaves\nit running to its end."
    (
        source,
        target,
        source_locale,
        target_locale,
        progress,
    ) = _checks.xlsx_to_xliff(source, target, source_locale, target_locale, progress)
    return _xlsx_to_xliff(
        source=source,
        target=target,
        source_locale=source_locale,
        target_locale=target_locale,
        progress=progress,
    )


@coroutine_function
def tmx_from_json(source_json, target_tmx):
    "Runs the conversion on a worker thread of the event loop; a cancelled await leaves\nit running to its end."
    (
        source_json,
        target_tmx,
    ) = _checks.tmx_from_json(source_json, target_tmx)
    return _tmx_from_json(source_json=source_json, target_tmx=target_tmx)


@coroutine_function
def xliff_from_json(source_json, target_xliff):
    """Exports a JSON document dump as XLIFF 1.2, cancellably."""
    (
        source_json,
        target_xliff,
    ) = _checks.xliff_from_json(source_json, target_xliff)
    return _xliff_from_json(source_json=source_json, target_xliff=target_xliff)


# End of the functions made from the rows.
