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

import os
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.regeneration import (
    _refuse_unplaced,
    _SourceWatch,
    _Tally,
    _UnitProvider,
)
from pavix._formats._shared.xml_regen import _record_limits
from pavix._operation_records import writing_checkers
from pavix._output.atomic import atomic_output_path
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import xml_regen as _native

__all__ = ["regen_tmx", "regen_tmx_async"]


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


_checks = writing_checkers(__name__)


# regen_tmx and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("tmx")
def regen_tmx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _checks.regen_tmx(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_tmx", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _regen_tmx(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_tmx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_tmx_async(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import regenerate_on_worker
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_tmx", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return regenerate_on_worker(
        _regen_tmx,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_tmx, regen_tmx_async)
