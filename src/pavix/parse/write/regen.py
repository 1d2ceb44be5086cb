"""Regeneration: a copy of an original file with the document's translations put in.

One function per format and an awaitable twin of each; each name is assigned below to the
regeneration of its format (``pavix.exporters.regen.regen_<format>`` and its twin), loaded
with its format at the first call: it checks its arguments and hands them to the format's
body.
"""

from pavix._public_function import PublicFunction
from pavix.data.structure import BaseStructure, StreamingStructure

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

Structure = BaseStructure | StreamingStructure


# Each public name is its format's function, defined once in the format's package, called
# as this path.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.public_regenerations(__name__)
po = PublicFunction("pavix.parse.write.regen.po", "pavix._formats.po.regen:regen_po")

po_async = PublicFunction(
    "pavix.parse.write.regen.po_async", "pavix._formats.po.regen:regen_po_async"
)

xliff = PublicFunction("pavix.parse.write.regen.xliff", "pavix._formats.xliff.regen:regen_xliff")

xliff_async = PublicFunction(
    "pavix.parse.write.regen.xliff_async", "pavix._formats.xliff.regen:regen_xliff_async"
)

tmx = PublicFunction("pavix.parse.write.regen.tmx", "pavix._formats.tmx.regen:regen_tmx")

tmx_async = PublicFunction(
    "pavix.parse.write.regen.tmx_async", "pavix._formats.tmx.regen:regen_tmx_async"
)

csv = PublicFunction("pavix.parse.write.regen.csv", "pavix._formats.csv.regen:regen_csv")

csv_async = PublicFunction(
    "pavix.parse.write.regen.csv_async", "pavix._formats.csv.regen:regen_csv_async"
)

json_i18n = PublicFunction(
    "pavix.parse.write.regen.json_i18n", "pavix._formats.json_i18n.regen:regen_json_i18n"
)

json_i18n_async = PublicFunction(
    "pavix.parse.write.regen.json_i18n_async",
    "pavix._formats.json_i18n.regen:regen_json_i18n_async",
)

json = PublicFunction(
    "pavix.parse.write.regen.json", "pavix._formats.json_i18n.regen:regen_json_i18n"
)

json_async = PublicFunction(
    "pavix.parse.write.regen.json_async", "pavix._formats.json_i18n.regen:regen_json_i18n_async"
)

xlsx = PublicFunction("pavix.parse.write.regen.xlsx", "pavix._formats.xlsx.regen:regen_xlsx")

xlsx_async = PublicFunction(
    "pavix.parse.write.regen.xlsx_async", "pavix._formats.xlsx.regen:regen_xlsx_async"
)

html = PublicFunction("pavix.parse.write.regen.html", "pavix._formats.html.regen:regen_html")

html_async = PublicFunction(
    "pavix.parse.write.regen.html_async", "pavix._formats.html.regen:regen_html_async"
)

idml = PublicFunction("pavix.parse.write.regen.idml", "pavix._formats.idml.regen:regen_idml")

idml_async = PublicFunction(
    "pavix.parse.write.regen.idml_async", "pavix._formats.idml.regen:regen_idml_async"
)

docx = PublicFunction("pavix.parse.write.regen.docx", "pavix._formats.docx.regen:regen_docx")

docx_async = PublicFunction(
    "pavix.parse.write.regen.docx_async", "pavix._formats.docx.regen:regen_docx_async"
)

pptx = PublicFunction("pavix.parse.write.regen.pptx", "pavix._formats.pptx.regen:regen_pptx")

pptx_async = PublicFunction(
    "pavix.parse.write.regen.pptx_async", "pavix._formats.pptx.regen:regen_pptx_async"
)

# End of the functions made from the rows.
