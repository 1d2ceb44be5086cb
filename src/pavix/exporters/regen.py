"""Regeneration: a copy of an original file in which each translatable text carries the
document's translation and every other line keeps its bytes.

Each format has a blocking entry and an awaitable twin, both made from the format's row of
``pavix._operations.REGENERATORS``; an entry hands its arguments unchanged to the format's
body. Bodies read translations through ``_UnitProvider``, which projects every unit for
export as it is read, and pick texts with ``_replacement_for_unit``. HTML and IDML originals
are handed to the exporters of those formats, which rewrite a source document they are given;
DOCX and PPTX originals to the Office reinsertion, which refuses a translation the package has
no place for.
"""

# ruff: noqa: F822 -- the entries are made from the rows of pavix._operations

from __future__ import annotations

from typing import Any

# The bodies the rows name and the package whose exporters HTML and IDML are handed to; both
# are looked up at each call.
import pavix._formats.csv.regen
import pavix._formats.json_i18n.regen
import pavix._formats.po.regen
import pavix._formats.tmx.regen
import pavix._formats.xliff.regen
import pavix._formats.xlsx.regen
import pavix.exporters
import pavix.tabular  # the builder of the records the CSV and XLSX rows name
from pavix import _api, _operations
from pavix._formats._shared.office import backend as _office

# Re-exported: the pieces every regeneration body shares, under the path they had.
from pavix._formats._shared.regeneration import _DOCUMENTS as _DOCUMENTS
from pavix._formats._shared.regeneration import TextWriter as TextWriter
from pavix._formats._shared.regeneration import _expect_document as _expect_document
from pavix._formats._shared.regeneration import _refuse_unplaced as _refuse_unplaced
from pavix._formats._shared.regeneration import (  # noqa: F401 -- used by the generated entries
    _regenerate,
    _regenerate_async,
)
from pavix._formats._shared.regeneration import _replacement_for_unit as _replacement_for_unit
from pavix._formats._shared.regeneration import _SourceWatch as _SourceWatch
from pavix._formats._shared.regeneration import _Tally as _Tally
from pavix._formats._shared.regeneration import _UnitProvider as _UnitProvider
from pavix._formats._shared.regeneration import _unplaced_message as _unplaced_message
from pavix._formats._shared.regeneration import _unplaced_refusal as _unplaced_refusal
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "regen_csv",
    "regen_csv_async",
    "regen_docx",
    "regen_docx_async",
    "regen_html",
    "regen_html_async",
    "regen_idml",
    "regen_idml_async",
    "regen_json_i18n",
    "regen_json_i18n_async",
    "regen_po",
    "regen_po_async",
    "regen_pptx",
    "regen_pptx_async",
    "regen_tmx",
    "regen_tmx_async",
    "regen_xliff",
    "regen_xliff_async",
    "regen_xlsx",
    "regen_xlsx_async",
]

Structure = BaseStructure | StreamingStructure


def _exporter_call(exporter: str, source: str, arguments: dict[str, Any]) -> Any:
    """The call of the exporter ``exporter`` of ``pavix.exporters`` for an entry's
    ``arguments``: the original is its ``source`` document, the output path its output."""
    arguments = dict(arguments)
    document = arguments.pop("document")
    original = arguments.pop("original_filepath")
    output = arguments.pop("output_path")
    return getattr(pavix.exporters, exporter)(document, output, **{source: original}, **arguments)


def _reinsertion(file_format: str, arguments: dict[str, Any]) -> tuple:
    """The Office reinsertion's arguments for an entry's ``arguments``: the original is the
    source package, and a translation the package has no place for fails the run, naming the
    original and the unit (an export would count it as extra)."""
    original = arguments["original_filepath"]
    return (
        arguments["document"],
        arguments["output_path"],
        file_format,
        original,
        arguments["target_locale"],
        arguments.get("options"),
        arguments["resolve_placeholders"],
        _unplaced_refusal(file_format.upper(), original),
    )


def _reinserted(file_format: str, arguments: dict[str, Any]) -> Any:
    *leading, resolve_placeholders, refusal = _reinsertion(file_format, arguments)
    return _office._BACKEND.reinsert(
        *leading, resolve_placeholders=resolve_placeholders, _refuse_unplaced=refusal
    )


async def _reinserted_async(file_format: str, arguments: dict[str, Any]) -> Any:
    return await _office._reinsert_async(*_reinsertion(file_format, arguments))


# regen_po, regen_po_async, ... one pair per row of pavix._operations.REGENERATORS.
_api.regeneration_entries(globals(), _operations.REGENERATORS)
