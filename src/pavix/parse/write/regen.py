"""Regeneration: a copy of an original file with the document's translations put in.

One function per format and an awaitable twin of each; each is the regeneration of its
format (``pavix.exporters.regen.regen_<format>`` and its twin) itself, loaded with its format
when it is first asked for: it checks its arguments and hands them to its format's body.
"""

from pavix._formats._shared import outputs as _outputs
from pavix.data.structure import BaseStructure, StreamingStructure


def __getattr__(name):
    # Each function is bound when first asked for, its format's module loaded then.
    return _outputs.bound_name(globals(), name, __getattr__.lazy_names, _outputs.regen_function)


__all__ = [
    "csv",
    "csv_async",
    "docx",
    "docx_async",
    "html",
    "html_async",
    "idml",
    "idml_async",
    "json",
    "json_async",
    "json_i18n",
    "json_i18n_async",
    "po",
    "po_async",
    "pptx",
    "pptx_async",
    "tmx",
    "tmx_async",
    "xliff",
    "xliff_async",
    "xlsx",
    "xlsx_async",
]
__getattr__.lazy_names = frozenset(__all__)

Structure = BaseStructure | StreamingStructure
