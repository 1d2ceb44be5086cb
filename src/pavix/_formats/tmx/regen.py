"""TMX regeneration: the segment of each target variant of each translation unit gets the
document's translation, its inline codes (bpt, ept, it, ph, hi) written back from the
translation's parts with their original content; everything else passes through the native
streaming record rewriter.

Units are keyed natively as the TMX reader keys them (the tuid, "auto_<n>" for a unit
without one or with an empty one, "#<n>" suffixes for repeated ids), and only variants in
the target locale (the caller's, else the document's) are filled, never the source variant; a
locale spelled another way ("fr_fr", "FR-fr") is the same locale. No variant or segment is
added: a translation whose unit has none to take it fails the run, naming the file and the
unit.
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
from pavix._formats._shared.xml_regen import _record_limits
from pavix.io._output_failures import names_output
from pavix.io.atomic import atomic_output_path
from pavix.pavixcore import xml_regen as _native

__all__: list[str] = []


@names_output("output_path")
def _regen_tmx(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    original = os.fsdecode(original_filepath)
    watch = _SourceWatch(original, "TMX")
    tally = _Tally("TMX")
    with watch, _UnitProvider(document, resolve_placeholders=resolve_placeholders) as units:
        staging = atomic_output_path(output_path, "wb", cancellation=cancellation)
        with staging as output:
            output.flush()
            # Only the caller's (else the document's) locale is filled; without one every
            # variant takes its own language, so any text counts.
            units.watch_placement((target_locale or document.target_locale or None,))
            tally.applied, tally.missed = _native.rewrite_tmx(
                original,
                staging.writer_target(),
                units,
                document.source_locale,
                target_locale,
                document.target_locale,
                _record_limits(),
                cancellation,
            )
            _refuse_unplaced(units, original, "TMX")
            watch.check()
    tally.log(original)
