"""The awaitable twins of the write functions of ``pavix.parse.write``, by the same names.

Each function is the awaitable exporter of its format
(``pavix.exporters.export_<format>_async``) itself: it checks its arguments at the call and
returns the run of its format's writing body on a cancellable worker. The exporter's module
is loaded when the function is first asked for.
"""

from functools import partial

from pavix._formats._shared import outputs as _outputs
from pavix.data.structure import BaseStructure, StreamingStructure


def __getattr__(name):
    # Each function is bound when first asked for, its format's module loaded then.
    return _outputs.bound_name(
        globals(), name, __getattr__.lazy_names, partial(_outputs.export_function, awaitable=True)
    )


__all__ = [
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "tmx",
    "xliff",
    "xlsx",
]
__getattr__.lazy_names = frozenset(__all__)

Structure = BaseStructure | StreamingStructure
