"""PO regeneration: the original catalogue written back line by line, only the translation
lines of the units the document translates replaced. The lines are read, keyed, updated and
written natively; the native rewrite asks the run's unit replacements for the texts of a batch
of entries at a time.

Unit keys are the PO reader's own unit ids: the original is read once more by the native PO
reader alongside the rewrite, and each entry takes the ids and the translation lines the
reader gave it, so every entry the reader reads is keyed and placed exactly as on import.
"""

from __future__ import annotations

import os
from typing import Any

from pavix._formats._shared.regeneration import (
    _refuse_unplaced,
    _SourceWatch,
    _Tally,
    _UnitProvider,
)
from pavix.io._output_failures import names_output
from pavix.io.atomic import atomic_output_path, raise_if_cancelled
from pavix.pavixcore import regen as _native

__all__: list[str] = []

_MAX_PO_BLOCK_CHARACTERS = _native.MAX_PO_BLOCK_CHARACTERS


@names_output("output_path")
def _regen_po(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    locale = target_locale if target_locale else document.target_locale
    original = os.fspath(original_filepath)
    watch = _SourceWatch(original, "PO")
    tally = _Tally("PO")
    staging = atomic_output_path(output_path, "wb", cancellation=cancellation)
    with (
        watch,
        staging as output,
        _UnitProvider(document, resolve_placeholders=resolve_placeholders) as units,
    ):
        regeneration = _native.PoRegeneration(original, _MAX_PO_BLOCK_CHARACTERS)
        try:
            raise_if_cancelled(cancellation)
            output.flush()
            units.watch_placement((locale,))
            regeneration.write_units(
                staging.writer_target(), units, locale, cancellation, os.fspath(output_path)
            )
            _refuse_unplaced(units, original, "PO")
            watch.check()
        finally:
            # The original stays open while the object lives: a traceback that keeps this frame
            # (a failed or cancelled run) must not keep it open.
            del regeneration
    tally.take(units)
    tally.log(original)
