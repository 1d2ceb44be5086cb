"""What every regeneration body shares: the units it reads translations from, the tally it
logs, the watch on the original, the refusal of a translation the original has no place
for, the scope of one run (``_Regeneration``), and the runners through which the entries of
``pavix.exporters.regen`` (made from the rows of ``pavix._operations``) hand each format's
body its arguments."""

from __future__ import annotations

import logging
import os
from collections.abc import Callable
from contextlib import ExitStack
from typing import Any, Protocol

from pavix._output.atomic import AsyncExportCancelled, atomic_output_path, run_cancellable_export
from pavix._output.output_failures import RefusedUnitError, refusal_naming
from pavix._output.output_guard import refuse_output_over_original
from pavix._output.source_fingerprint import source_fingerprint
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.data.targets import _written_text
from pavix.pavixcore import records as _records
from pavix.pavixcore import regen_units as _regen_units

# The regeneration log keeps the name of the public module it has always been under.
_LOG = "pavix.exporters.regen"
_DOCUMENTS = "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"


class TextWriter(Protocol):
    def write(self, text: str, /) -> Any: ...


# The projected unit of an id (``get``) and the text a rewrite writes for it
# (``replacement``, counted in ``applied``/``missed``): any order for an in-memory document,
# forward only in stream order for a streaming one, with the last unit projected kept.
_UnitProvider = _regen_units.UnitReplacements


class _Tally:
    """Units applied and keys the document never answered, logged when a run ends, so a
    streaming document whose keys stop matching does not go unnoticed."""

    def __init__(self, label: str) -> None:
        self.label = label
        self.applied = 0
        self.missed = 0

    def count(self, unit: Data | None, text: str | None) -> None:
        if unit is None:
            self.missed += 1
        elif text is not None:
            self.applied += 1

    def take(self, units: _UnitProvider) -> None:
        """Adds the texts and misses counted natively by ``units``."""
        self.applied += units.applied
        self.missed += units.missed

    def log(self, original: Any) -> None:
        log_tally(self.label, original, self.applied, self.missed)


def log_tally(label: str, original: Any, applied: int, missed: int) -> None:
    """Logs what a run placed. A run that placed nothing while the original had keys the
    document never met says so at WARNING: the document most likely matches none of the
    original's keys (a review sheet read from another sheet, or a CSV saved with semicolons
    read as one column), and the output holds none of its translations."""
    if applied == 0 and missed > 0:
        logging.getLogger(_LOG).warning(
            error_text(ErrorCode.regeneration_placed_nothing, label, os.fsdecode(original), missed)
        )
        return
    logging.getLogger(_LOG).info(
        "%s regeneration: %d units applied, %d keys never met", label, applied, missed
    )


class _SourceWatch:
    """The original's file status when a run starts, compared again once the output is
    complete and before it replaces the target: an original saved meanwhile (by an editor or
    a sync tool) fails the run instead of giving an output cut short or mixed from two
    versions. Taking the status first also reports a missing original with its name.

    Used as a scope around the run, it also tells a run that failed because its original
    changed under it (cut short, or rewritten to the same size) by that change, instead of
    by what the changed bytes made the run meet."""

    def __init__(self, original: Any, label: str) -> None:
        self.original = original
        self.label = label
        self.status: tuple[int, ...] = ()
        self._reported = False

    def _changed(self) -> bool:
        try:
            return source_fingerprint(self.original) != self.status
        except OSError:
            return True

    def _error(self) -> RuntimeError:
        self._reported = True
        return make_error(
            ErrorCode.regeneration_source_changed, self.label, os.fsdecode(self.original)
        )

    def check(self) -> None:
        if self._changed():
            raise self._error()

    def __enter__(self) -> _SourceWatch:
        self.status = source_fingerprint(self.original)
        return self

    def __exit__(self, kind: Any, error: Any, trace: Any) -> None:
        if (
            isinstance(error, Exception)
            and not isinstance(error, AsyncExportCancelled)
            and not self._reported
            and self._changed()
        ):
            raise self._error() from error


class _Regeneration(_SourceWatch):
    """The scope of one run that rewrites ``original`` into ``output_path``, named ``label``
    ("XLSX") in its messages and its log.

    Entering it takes the original's status (a missing original is reported by its name
    before anything is made), stages the output (``staging``, an ``atomic_output_path``,
    ``seekable`` for a writer that seeks) and opens the document's units (``units``,
    projected as ``resolve_placeholders`` asks); a native rewrite writes into
    ``writer_target()``. Leaving it after a clean run refuses a translation the original had
    no place for (``units.watch_placement`` was called before the walk) and an original saved
    meanwhile, logs the tally and publishes the output; leaving it on a failure discards the
    output (a write that found no room names it, and so does a unit the rewrite refused) and
    reports a failure that a change of the original caused as that change. Either way the
    units are closed."""

    def __init__(
        self,
        document: Any,
        original: Any,
        output_path: Any,
        label: str,
        *,
        resolve_placeholders: bool,
        cancellation: Any,
        seekable: bool = False,
    ) -> None:
        super().__init__(original, label)
        self.document = document
        self.output_path = output_path
        self._opening = (resolve_placeholders, cancellation, seekable)
        self.units: _UnitProvider | None = None
        self.staging: Any = None
        self._target: Any = None
        self._scope = ExitStack()

    def __enter__(self) -> _Regeneration:
        resolve_placeholders, cancellation, seekable = self._opening
        super().__enter__()
        output = atomic_output_path(
            self.output_path, "wb", cancellation=cancellation, seekable=seekable
        )
        with ExitStack() as scope:
            stream = scope.enter_context(output)
            stream.flush()
            self.staging = output
            # Taken now: the writer is handed the output the atomic output holds for the run.
            self._target = output.writer_target()
            self.units = scope.enter_context(
                _UnitProvider(self.document, resolve_placeholders=resolve_placeholders)
            )
            scope.push(self._finish)
            self._scope = scope.pop_all()
        return self

    def writer_target(self) -> Any:
        """What the native rewrite writes into (``writer_target`` of the staged output)."""
        return self._target

    def _finish(self, kind: Any, error: Any, trace: Any) -> bool:
        # The last checks of a clean run, before the units close and the output is published.
        if error is None:
            units = self.units
            _refuse_unplaced(units, self.original, self.label)
            self.check()
            log_tally(self.label, self.original, units.applied, units.missed)
        return False

    def __exit__(self, kind: Any, error: Any, trace: Any) -> bool:
        try:
            self._scope.__exit__(kind, error, trace)
        except BaseException as failure:
            super().__exit__(type(failure), failure, failure.__traceback__)
            raise
        if error is not None:
            super().__exit__(kind, error, trace)
        if isinstance(error, RefusedUnitError):
            # A unit the rewrite refused, named with the output nothing was written to.
            output = os.fspath(self.output_path)
            raise refusal_naming(ErrorCode.nothing_written_refused_unit, output, error) from None
        return False


def _refuse_unplaced(units: _UnitProvider, original: Any, label: str) -> None:
    """Fails a run, before its output replaces the target, when the document holds a
    translation of a unit the original never asked for: the original has no place for it, and
    an output without it is no success. ``units.watch_placement`` was called before the walk."""
    unit_id = units.first_unplaced()
    if unit_id is not None:
        raise _unplaced_error(label, original, unit_id)


def _unplaced_error(label: str, original: Any, unit_id: str) -> BaseException:
    """The error of a ``label`` run that has no place in ``original`` for the translation of
    unit ``unit_id``."""
    return make_error(ErrorCode.regeneration_unplaced, label, os.fsdecode(original), unit_id)


def _unplaced_message(label: str, original: Any, unit_id: str) -> str:
    return error_text(ErrorCode.regeneration_unplaced, label, os.fsdecode(original), unit_id)


def _unplaced_refusal(label: str, original: Any) -> Callable[[str], BaseException]:
    """The error of a rewriter that meets a translation it has no place for, for the formats
    regenerated through their exporters."""
    return lambda unit_id: _unplaced_error(label, original, unit_id)


def _replacement_for_unit(unit: Data | None, locale: str | None) -> str | None:
    if unit is None:
        return None
    return _written_text(unit, locale)


def _body_arguments(arguments: dict[str, Any]) -> dict[str, Any]:
    """An entry's ``arguments`` as its body takes them: the document checked first, so that a
    wrong one is named before any option, and the original as the text of its path."""
    _records.expect(arguments["document"], (BaseStructure, StreamingStructure), _DOCUMENTS)
    return {**arguments, "original_filepath": os.fspath(arguments["original_filepath"])}


def _refuse_output_over_original(entry: str, arguments: dict[str, Any]) -> None:
    refuse_output_over_original(
        entry,
        original_filepath=arguments["original_filepath"],
        output_path=arguments["output_path"],
    )


def _regenerate(body: Callable[..., None], entry: str, /, **arguments: Any) -> None:
    """Runs ``body`` with the ``arguments`` of the entry named ``entry``, without
    cancellation."""
    _refuse_output_over_original(entry, arguments)
    body(**_body_arguments(arguments), cancellation=None)


async def _regenerate_async(body: Callable[..., None], entry: str, /, **arguments: Any) -> None:
    """Runs ``body`` with the ``arguments`` of the entry named ``entry`` on a worker thread;
    cancelling the caller stops it cleanly."""
    _refuse_output_over_original(entry, arguments)
    await regenerate_on_worker(body, **_body_arguments(arguments))


async def regenerate_on_worker(body: Callable[..., None], **arguments: Any) -> None:
    """Runs ``body(**arguments, cancellation=...)`` on a worker thread; cancelling the caller
    stops it cleanly."""
    await run_cancellable_export(lambda cancellation: body(**arguments, cancellation=cancellation))
