"""XLIFF 1.2 regeneration: the target of each translation unit gets the document's
translation; everything else passes through the native streaming record rewriter.

Units are keyed natively as the XLIFF reader keys them: the id, or the index of the
enclosing file for a unit without one, and "<file index>:<id>" (with the reader's "#N"
suffixes) for an id met before. The locale of a unit is the caller's, else its file's target
language, else the document's; a locale spelled another way ("fr_fr", "FR-fr") is the same
locale. The paired codes of a container (g, mrk) are rebuilt as the element: the opening code
starts it and the parts up to the matching closing code go inside it; a code element (bx, ex,
x, and bpt, ept, it, ph with the native code they hold) stands alone. A new text that names
none of its target's segments (``<mrk mtype="seg">``) keeps the one segment of a
single-segment target and is refused for a target of several. A unit whose translation is
its target as it was read (its comments aside) is no edit: it is written as it stood, byte for
byte, whatever its segments.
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

__all__ = ["regen_xliff", "regen_xliff_async"]


@names_output("output_path")
def _regen_xliff(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    original = os.fsdecode(original_filepath)
    watch = _SourceWatch(original, "XLIFF")
    tally = _Tally("XLIFF")
    with watch, _UnitProvider(document, resolve_placeholders=resolve_placeholders) as units:
        staging = atomic_output_path(output_path, "wb", cancellation=cancellation)
        with staging as output:
            output.flush()
            # Without the caller's locale each unit is written under its file's target
            # language: a text under a locale no file of the unit has is refused.
            if target_locale:
                units.watch_placement((target_locale,))
            else:
                units.watch_each_locale()
            _native.rewrite_xliff(
                original,
                staging.writer_target(),
                units,
                target_locale,
                document.target_locale,
                _record_limits(),
                cancellation,
            )
            _refuse_unplaced(units, original, "XLIFF")
            watch.check()
        tally.take(units)
    tally.log(original)


_checks = writing_checkers(__name__)


# regen_xliff and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("xliff")
def regen_xliff(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _checks.regen_xliff(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_xliff", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _regen_xliff(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_xliff_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_xliff_async(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import regenerate_on_worker
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_xliff", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return regenerate_on_worker(
        _regen_xliff,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_xliff, regen_xliff_async)
