"""Writing documents: one function per output format.

Each name is assigned below to the exporter of its format (``pavix.exporters.export_<format>``,
defined once in the format's package), which checks its arguments and hands them to the
format's writing body. The exporter's module is loaded at the first call, not by loading this
module.
"""

from pavix._public_function import PublicFunction
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write import async_, regen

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

Structure = BaseStructure | StreamingStructure


# Each public name is its format's function, defined once in the format's package, called
# as this path.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.public_writers(__name__)
csv = PublicFunction("pavix.parse.write.csv", "pavix._formats.csv.writer:export_csv")

xlsx = PublicFunction("pavix.parse.write.xlsx", "pavix._formats.xlsx.writer:export_xlsx")

tmx = PublicFunction("pavix.parse.write.tmx", "pavix._formats.tmx.writer:export_tmx")

xliff = PublicFunction("pavix.parse.write.xliff", "pavix._formats.xliff.writer:export_xliff")

html = PublicFunction("pavix.parse.write.html", "pavix._formats.html.writer:export_html")

po = PublicFunction("pavix.parse.write.po", "pavix._formats.po.writer:export_po")

json = PublicFunction("pavix.parse.write.json", "pavix._formats.json_i18n.writer:export_json_i18n")

json_i18n = PublicFunction(
    "pavix.parse.write.json_i18n", "pavix._formats.json_i18n.writer:export_json_i18n"
)

pavix = PublicFunction("pavix.parse.write.pavix", "pavix._formats.pavix.writer:export_pavix")

idml = PublicFunction("pavix.parse.write.idml", "pavix._formats.idml.writer:export_idml")

docx = PublicFunction("pavix.parse.write.docx", "pavix._formats.docx.writer:export_docx")

pptx = PublicFunction("pavix.parse.write.pptx", "pavix._formats.pptx.writer:export_pptx")

# End of the functions made from the rows.
