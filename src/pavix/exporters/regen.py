"""Regeneration: a copy of an original file in which each translatable text carries the
document's translation and every other line keeps its bytes.

Each format has a blocking entry and an awaitable twin, both defined in the format's package
(``pavix._formats.<format>.regen``) from the format's row of
``pavix._operations.REGENERATORS`` and re-exported here; an entry hands its arguments
unchanged to the format's body. Bodies read translations through ``_UnitProvider``, which
projects every unit for export as it is read, and pick texts with ``_replacement_for_unit``.
HTML and IDML originals are handed to the exporters of those formats, which rewrite a source
document they are given; DOCX and PPTX originals to the Office reinsertion, which refuses a
translation the package has no place for.
"""

# Re-exported: the pieces every regeneration body shares, under the path they had.
from pavix._formats._shared.regeneration import _DOCUMENTS as _DOCUMENTS
from pavix._formats._shared.regeneration import TextWriter as TextWriter
from pavix._formats._shared.regeneration import _refuse_unplaced as _refuse_unplaced
from pavix._formats._shared.regeneration import _replacement_for_unit as _replacement_for_unit
from pavix._formats._shared.regeneration import _SourceWatch as _SourceWatch
from pavix._formats._shared.regeneration import _Tally as _Tally
from pavix._formats._shared.regeneration import _UnitProvider as _UnitProvider
from pavix._formats._shared.regeneration import _unplaced_refusal as _unplaced_refusal
from pavix._formats.csv.regen import regen_csv as regen_csv
from pavix._formats.csv.regen import regen_csv_async as regen_csv_async
from pavix._formats.docx.regen import regen_docx as regen_docx
from pavix._formats.docx.regen import regen_docx_async as regen_docx_async
from pavix._formats.html.regen import regen_html as regen_html
from pavix._formats.html.regen import regen_html_async as regen_html_async
from pavix._formats.idml.regen import regen_idml as regen_idml
from pavix._formats.idml.regen import regen_idml_async as regen_idml_async
from pavix._formats.json_i18n.regen import regen_json_i18n as regen_json_i18n
from pavix._formats.json_i18n.regen import regen_json_i18n_async as regen_json_i18n_async
from pavix._formats.po.regen import regen_po as regen_po
from pavix._formats.po.regen import regen_po_async as regen_po_async
from pavix._formats.pptx.regen import regen_pptx as regen_pptx
from pavix._formats.pptx.regen import regen_pptx_async as regen_pptx_async
from pavix._formats.tmx.regen import regen_tmx as regen_tmx
from pavix._formats.tmx.regen import regen_tmx_async as regen_tmx_async
from pavix._formats.xliff.regen import regen_xliff as regen_xliff
from pavix._formats.xliff.regen import regen_xliff_async as regen_xliff_async
from pavix._formats.xlsx.regen import regen_xlsx as regen_xlsx
from pavix._formats.xlsx.regen import regen_xlsx_async as regen_xlsx_async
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
