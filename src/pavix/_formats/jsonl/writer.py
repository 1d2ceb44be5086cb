"""The JSONL unit stream: one compact JSON object per unit, written in document order.

Units are read from an asynchronous unit stream, collected 256 at a time, encoded natively a
batch per call and written a batch at a time on a worker thread, inside an atomic output: a
failure or cancellation anywhere leaves no partial file and any earlier file unchanged.
"""

import asyncio
from pathlib import Path
from typing import Protocol

from pavix._enumeration import enumeration as _enumeration
from pavix._output.atomic import atomic_output_path, run_cancellable_export
from pavix._output.output_failures import failures_naming
from pavix._public_home import public_home
from pavix._reading.projection import ProjectionOptions
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.compat import StrEnum
from pavix.pavixcore import io as _native
from pavix.pavixcore import records as _records

__all__ = ["DEFAULT_JSON_CONTEXT", "PavixJsonContext", "write_pavix_json_stream"]


@_enumeration(StrEnum)
class PavixJsonContext:
    """The parts of a unit a JSONL record holds; each value is also the member's key."""

    SOURCE = "source"
    TARGET = "target"
    PLURAL = "plural"
    TAGS = "tags"
    META = "meta"
    STATUS = "status"
    COMMENTS = "comments"
    PREVIOUS_CONTEXT = "previous_context"
    NEXT_CONTEXT = "next_context"
    EXTENSIONS = "extensions"


DEFAULT_JSON_CONTEXT = (PavixJsonContext.SOURCE, PavixJsonContext.TARGET)
_WRITE_BATCH_SIZE = 256
# Contexts that only the full TMX reading fills.
_FULL_TMX_CONTEXTS = frozenset(
    {
        PavixJsonContext.PLURAL,
        PavixJsonContext.TAGS,
        PavixJsonContext.META,
        PavixJsonContext.COMMENTS,
        PavixJsonContext.PREVIOUS_CONTEXT,
        PavixJsonContext.NEXT_CONTEXT,
        PavixJsonContext.EXTENSIONS,
    }
)


class _AsyncClosable(Protocol):
    async def aclose(self) -> None: ...


def write_pavix_json_stream(
    filepath,
    output,
    context=None,
    *,
    source_language=None,
    target_language=None,
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
):
    """Writes the units of ``filepath`` as JSONL to ``output``; awaiting it gives the path.

    Arguments of the wrong kind are refused here, at the call; everything else surfaces when
    the returned operation is awaited.
    """
    for language in (source_language, target_language):
        _records.expect(language, (str, type(None)), "str or None")
    for flag in (include_tags, runtime_placeholders, inline_placeholders):
        _records.expect(flag, bool, "bool")
    _records.expect(tag_syntax, TagSyntax, "pavix.types.content.TagSyntax")
    _records.expect(
        unsupported_tags, UnsupportedTagPolicy, "pavix.types.content.UnsupportedTagPolicy"
    )
    projection = ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return _write(filepath, output, context, source_language, target_language, projection)


public_home("pavix.io.stream_json", PavixJsonContext, write_pavix_json_stream)


def _write_checked_by_caller(filepath, output, context, projection):
    """``write_pavix_json_stream`` for a caller that has checked the projection options, made
    into one record; no language is selected."""
    return _write(filepath, output, context, None, None, projection)


async def _write(filepath, output, context, source_language, target_language, projection):
    # Lazy: what reads the input loads with the stream's first call.
    from pavix.format_detection import detect_format

    input_path = Path(filepath)
    output_path = _resolve_output_path(input_path, output)
    selected = _normalize_context(context)
    input_format = await asyncio.to_thread(detect_format, input_path)
    with (
        failures_naming(output_path),
        atomic_output_path(output_path, "w", encoding="utf-8", newline="\n") as stream,
    ):
        batch = []
        units = _stream_units(
            input_path, input_format, selected, source_language, target_language, projection
        )
        try:
            try:
                async for item in units:
                    batch.append(item)
                    if len(batch) >= _WRITE_BATCH_SIZE:
                        full, batch = batch, []
                        await _write_batch_quiescent(stream, _encode_records(full, selected))
            except Exception:
                # The stream failed: a unit it gave before that cannot be encoded fails
                # first, as it would have had it been encoded when read.
                _encode_records(batch, selected)
                raise
            if batch:
                await _write_batch_quiescent(stream, _encode_records(batch, selected))
        finally:
            aclose = getattr(units, "aclose", None)
            if aclose is not None:
                await aclose()
    return output_path


def _resolve_output_path(input_path, output):
    """``output`` itself when its last component has a suffix, else a directory holding
    the input's stem + ".jsonl"."""
    output_path = Path(output)
    if "." in output_path.name[1:-1]:
        return output_path
    return output_path / f"{Path(input_path).stem}.jsonl"


def _normalize_context(context):
    if context is None:
        return DEFAULT_JSON_CONTEXT
    return tuple(_normalize_context_item(item) for item in context)


def _normalize_context_item(item):
    if isinstance(item, PavixJsonContext):
        return item
    _records.expect(item, str, "union[pavix.io.stream_json.PavixJsonContext, str]")
    return PavixJsonContext(item)


def _tmx_mode(selected):
    # Lazy: what reads the input loads with the stream's first call.
    from pavix._formats.tmx.models import TmxParseMode

    if any(context in _FULL_TMX_CONTEXTS for context in selected):
        return TmxParseMode.FULL
    if PavixJsonContext.STATUS in selected:
        return TmxParseMode.TEXT_WITH_STATUS
    return TmxParseMode.TEXT


def _stream_units(input_path, input_format, selected, source_language, target_language, projection):
    """The units of the file for its writer, every argument checked by the caller: read by
    the unchecked reading of its format."""
    # Lazy: what reads the input loads with the stream's first call.
    from pavix.format_detection import PavixInputFormat

    if input_format == PavixInputFormat.TMX:
        from pavix._formats.tmx.reader import TmxExtractor  # lazy: a TMX input alone needs it

        extractor = TmxExtractor._checked_by_caller(
            str(input_path), source_language, target_language, None, True, _tmx_mode(selected)
        )
        return extractor._extract_async_with(projection)
    # Lazy: the import pipeline, for the other formats only.
    from pavix.importers._dispatch import _import_file_async_with

    return _import_file_async_with(filepath=str(input_path), projection=projection)


# One line per unit, "id" first, then the selected members made JSON-able (records as
# objects of their fields, enumeration members as their values), encoded natively: one unit,
# or a batch of (unit id, Data) pairs into one text.
_encode_record = _native.encode_jsonl_record
_encode_records = _native.encode_jsonl_records


def _write_batch(stream, lines):
    stream.write(lines)


async def _write_batch_quiescent(stream, lines):
    await run_cancellable_export(lambda _cancellation: _write_batch(stream, lines))
