"""IDML regeneration: the original package rewritten with the translations, by the IDML
exporter, which rewrites the source package it is given."""

import os
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._operation_records import writing_checkers
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_idml", "regen_idml_async"]


_checks = writing_checkers(__name__)


# regen_idml and its awaitable twin, made from the regeneration row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.regeneration_faces("idml")
def regen_idml(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None:
    _checks.regen_idml(document, original_filepath, output_path, resolve_placeholders)
    from pavix._formats.idml.writer import _export
    from pavix._output.output_guard import refuse_regeneration_over_read_file

    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    _export(
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def regen_idml_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | os.PathLike[str],
    output_path: str | os.PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any:
    _checks.regen_idml_async(document, original_filepath, output_path, resolve_placeholders)
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.idml.writer import _export
    from pavix._output.output_guard import refuse_regeneration_over_read_file

    refuse_regeneration_over_read_file(document, original_filepath, output_path)
    return on_worker(
        _export,
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.regen", regen_idml, regen_idml_async)
