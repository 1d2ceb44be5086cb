"""PO regeneration: the original catalogue written back line by line, only the translation
lines of the units the document translates replaced. The lines are read, keyed, updated and
written natively; the native rewrite asks the run's unit replacements for the texts of a batch
of entries at a time.

Unit keys are the PO reader's own unit ids: the original is read once more by the native PO
reader alongside the rewrite, and each entry takes the ids and the translation lines the
reader gave it, so every entry the reader reads is keyed and placed exactly as on import.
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
from pavix._operation_records import writing_checkers
from pavix._output.atomic import atomic_output_path, raise_if_cancelled
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import regen as _native

__all__ = ["regen_po", "regen_po_async"]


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
        regeneration = _native.PoRegeneration(original, _MAX_PO_BLOCK_CHARACTERS, locale)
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


_checks = writing_checkers(__name__)


# regen_po and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("po")
def regen_po(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None:
    _checks.regen_po(document, original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_po", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _regen_po(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_po_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_po_async(
        document, original_filepath, output_path, target_locale, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import regenerate_on_worker
    from pavix._output.output_guard import (
        refuse_output_over_original,
        refuse_regeneration_over_read_file,
    )

    refuse_output_over_original(
        "regen_po", original_filepath=original_filepath, output_path=output_path
    )
    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return regenerate_on_worker(
        _regen_po,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_po, regen_po_async)
