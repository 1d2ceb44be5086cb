"""Writing documents: one function per output format.

Each function is the exporter of its format (``pavix.exporters.export_<format>``) itself:
it checks its arguments and hands them to its format's writing body. The exporter's module is
loaded when the function is first asked for, not by loading this module.
"""

from pavix._formats._shared import outputs as _outputs
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write import async_, regen


def __getattr__(name):
    # Each function is bound when first asked for, its format's module loaded then.
    return _outputs.bound_name(globals(), name, __getattr__.lazy_names, _outputs.export_function)


__all__ = [
    "async_",
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "regen",
    "tmx",
    "xliff",
    "xlsx",
]
__getattr__.lazy_names = frozenset(__all__) - {"async_", "regen"}

Structure = BaseStructure | StreamingStructure
