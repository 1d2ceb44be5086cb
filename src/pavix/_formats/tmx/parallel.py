"""TMX reading with the projection of inline codes and placeholders on a pool of threads.

The calling thread reads the file and fills batches; pool threads project them; results come
back in submission order, so the pairs are those of the sequential reader, in its order. The
projection runs in the core extension; a pool pays off as far as it runs without the
interpreter lock.
"""

from __future__ import annotations

import collections
import concurrent.futures
import dataclasses
import os
from collections.abc import Iterable, Iterator, Sequence

from pavix._closing import close_iterator as _close_iterator
from pavix._formats.tmx.models import TmxParseMode
from pavix._formats.tmx.reader import TmxExtractor
from pavix._public_home import public_home
from pavix._reading.projection import ProjectionOptions, _project_items_with, _projection_options
from pavix._reading.projection import _project_batch as project_batch
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Data
from pavix.pavixcore import records as _records
from pavix.pavixcore import tmx as _engine
from pavix.placeholders import PlaceholderSyntax

__all__ = ["ParallelExtractItem", "TmxParallelOptions", "extract_tmx_parallel"]

ParallelExtractItem = tuple[str, Data]

_MAX_WORKERS = 64
_THREAD_NAME_PREFIX = "pavix-tmx-project"
_AUTO_SAMPLE_UNITS = 16
_AUTO_MIN_WORK_PER_UNIT = 1024
_TAG_WORK_WEIGHT = 32
_AUTO_MAX_WORKERS = 4


@dataclasses.dataclass(frozen=True)
class TmxParallelOptions:
    """How a parallel TMX read splits its work; checked by ``validate()``."""

    workers: int = 0
    batch_units: int = 5000
    batch_bytes: int = 16 * 1024 * 1024
    max_pending_batches: int = 2

    def resolved_workers(self) -> int:
        if self.workers > 0:
            return self.workers
        count = os.cpu_count()
        if not count:
            return 1
        return max(1, min(count, _AUTO_MAX_WORKERS))

    def validate(self) -> None:
        if self.workers < 0:
            raise make_error(ErrorCode.workers_must_zero_automatic_positive)
        if self.workers > _MAX_WORKERS:
            raise make_error(ErrorCode.workers_must_not_exceed, _MAX_WORKERS)
        _records.expect_at_least(self.batch_units, 1, "batch_units")
        _records.expect_at_least(self.batch_bytes, 1024, "batch_bytes")
        _records.expect_at_least(self.max_pending_batches, 1, "max_pending_batches")


def _extract_checking_later(
    filepath,
    source_language,
    target_language,
    domain,
    mode,
    options,
    selected_target,
    include_tags,
    tag_syntax,
    unsupported_tags,
    runtime_placeholders,
    inline_placeholders,
    placeholder_syntaxes,
) -> Iterator[ParallelExtractItem]:
    """``extract_tmx_parallel``: the placeholder syntaxes are held as a tuple now, the
    projection options checked when the first pair is asked for."""
    syntaxes = tuple(placeholder_syntaxes) if placeholder_syntaxes is not None else None
    return _run(
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        options or TmxParallelOptions(),
        selected_target,
        lambda: _projection_options(
            include_tags,
            tag_syntax,
            unsupported_tags,
            runtime_placeholders,
            inline_placeholders,
            syntaxes,
        ),
        arguments_checked=False,
    )


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [made.unchecked_operation("extract_tmx_parallel", "_extract_checking_later")]
def extract_tmx_parallel(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    options: TmxParallelOptions | None = None,
    selected_target: bool = True,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> Iterator[ParallelExtractItem]:
    """The projected pairs of a TMX file, lazily, in file order; nothing runs before the first."""
    return _extract_checking_later(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        mode=mode,
        options=options,
        selected_target=selected_target,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


# End of the functions made from the rows.


def _extract_tmx_parallel_with(
    filepath, source_language, target_language, domain, mode, options, selected_target, projection
) -> Iterator[ParallelExtractItem]:
    """``extract_tmx_parallel`` with the projection options as one record (checked when it
    was made) and the path, languages and domain checked by the caller; its placeholder
    syntaxes are held as a tuple, as the keywords' are."""
    syntaxes = projection.placeholder_syntaxes
    if syntaxes is not None and type(syntaxes) is not tuple:
        projection = ProjectionOptions(
            include_tags=projection.include_tags,
            tag_syntax=projection.tag_syntax,
            unsupported_tags=projection.unsupported_tags,
            runtime_placeholders=projection.runtime_placeholders,
            inline_placeholders=projection.inline_placeholders,
            placeholder_syntaxes=tuple(syntaxes),
        )
    settings = options or TmxParallelOptions()
    return _run(
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        settings,
        selected_target,
        lambda: projection,
        arguments_checked=True,
    )


def _run(
    filepath,
    source_language,
    target_language,
    domain,
    mode,
    settings,
    selected_target,
    projected,
    *,
    arguments_checked,
) -> Iterator[ParallelExtractItem]:
    # ``projected`` makes the projection options: they are checked after the settings, when
    # the first pair is asked for.
    settings.validate()
    projection = projected()
    parse_header = not (bool(source_language) and bool(target_language))
    extractor = _extractor(
        filepath,
        source_language,
        target_language if selected_target else None,
        domain,
        parse_header,
        mode,
        arguments_checked,
    )
    raw = extractor._extract()
    source = os.fspath(filepath)  # named with the unit beside a unit's projection error
    pending: collections.deque[concurrent.futures.Future] = collections.deque()
    pool: concurrent.futures.ThreadPoolExecutor | None = None
    try:
        workers = settings.resolved_workers()
        if workers == 1 or settings.max_pending_batches == 1:
            yield from _project_stream(raw, projection, source)
            return
        sample = _sample_items(raw, settings)
        ordered = _chain(sample, raw)
        if settings.workers == 0 and not _sample_warrants_parallelism(sample, projection):
            yield from _project_stream(ordered, projection, source)
            return
        pool = concurrent.futures.ThreadPoolExecutor(
            max_workers=workers, thread_name_prefix=_THREAD_NAME_PREFIX
        )
        for batch in _iter_batches(ordered, settings):
            pending.append(pool.submit(_project_batch, batch, projection, source))
            if len(pending) >= settings.max_pending_batches:
                yield from pending.popleft().result()
        while pending:
            yield from pending.popleft().result()
    finally:
        _clean_up(raw, extractor, pending, pool)


def _extractor(
    filepath, source_language, target_language, domain, parse_header, mode, arguments_checked
):
    """The pool's reader: one that checks nothing again where the caller has checked the path
    and languages."""
    if arguments_checked:
        return TmxExtractor._checked_by_caller(
            filepath, source_language, target_language, domain, parse_header, mode
        )
    return TmxExtractor(filepath, source_language, target_language, domain, parse_header, mode)


def _clean_up(raw, extractor, pending, pool) -> None:
    failure: BaseException | None = None
    for step in (
        lambda: _close_iterator(raw),
        extractor.close,
        lambda: [future.cancel() for future in pending],
        lambda: pool.shutdown(wait=True, cancel_futures=True) if pool is not None else None,
    ):
        try:
            step()
        except BaseException as error:  # the last failing step's error is raised
            failure = error
    if failure is not None:
        raise failure


def _chain(first: list, rest: Iterator) -> Iterator:
    yield from first
    yield from rest


def _sample_items(items: Iterator[ParallelExtractItem], options: TmxParallelOptions) -> list:
    limit = min(_AUTO_SAMPLE_UNITS, options.batch_units)
    sample: list[ParallelExtractItem] = []
    size = 0
    while len(sample) < limit and size < options.batch_bytes:
        item = next(items, None)
        if item is None:
            break
        sample.append(item)
        size += _estimated_item_bytes(item)
    return sample


def _sample_warrants_parallelism(sample: list, options: ProjectionOptions) -> bool:
    if not sample:
        return False
    work = sum(_projection_work(item, options) for item in sample)
    return work >= _AUTO_MIN_WORK_PER_UNIT * len(sample)


def _projection_work(item: ParallelExtractItem, options: ProjectionOptions) -> int:
    if not (options.runtime_placeholders or options.inline_placeholders or options.include_tags):
        return 0
    data = item[1]
    work = len(data.source)
    if data.target is not None:
        work += len(data.target)
    for target in data.targets.values():
        if target.text is not None:
            work += len(target.text)
    if not (options.inline_placeholders or options.include_tags):
        return work
    tags = data.tags
    if tags is not None:
        work += _TAG_WORK_WEIGHT * (
            len(tags.source_tag_map)
            + len(tags.target_tag_map)
            + len(tags.source_parts)
            + len(tags.target_parts)
        )
    for target in data.targets.values():
        if target.tags is not None:
            work += _TAG_WORK_WEIGHT * (len(target.tags.tag_map) + len(target.tags.parts))
    return work


def _iter_batches(
    items: Iterable[ParallelExtractItem], options: TmxParallelOptions
) -> Iterator[list[ParallelExtractItem]]:
    return _engine.item_batches(items, options.batch_units, options.batch_bytes)


def _project_stream(
    items: Iterable[ParallelExtractItem], options: ProjectionOptions, source: str
) -> Iterator[ParallelExtractItem]:
    return _project_items_with(items, options, TagSyntax.TMX_14, source)


def _project_batch(
    batch: list[ParallelExtractItem], options: ProjectionOptions, source: str
) -> list[ParallelExtractItem]:
    return project_batch(batch, options, TagSyntax.TMX_14, source)


def _estimated_item_bytes(item: ParallelExtractItem) -> int:
    return _engine.estimated_item_bytes(item)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.parallel", TmxParallelOptions, extract_tmx_parallel)
