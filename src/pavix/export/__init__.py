"""Public names of the write functions (the functions of ``pavix.parse.write``), each
format's module loaded at the first call."""

from pavix._public_function import PublicFunction
from pavix.export import async_
from pavix.parse.write import regen as regen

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


# Each public name is its format's function, defined once in the format's package, called
# as this path.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.public_writers(__name__)
csv = PublicFunction("pavix.export.csv", "pavix._formats.csv.writer:export_csv")

xlsx = PublicFunction("pavix.export.xlsx", "pavix._formats.xlsx.writer:export_xlsx")

tmx = PublicFunction("pavix.export.tmx", "pavix._formats.tmx.writer:export_tmx")

xliff = PublicFunction("pavix.export.xliff", "pavix._formats.xliff.writer:export_xliff")

html = PublicFunction("pavix.export.html", "pavix._formats.html.writer:export_html")

po = PublicFunction("pavix.export.po", "pavix._formats.po.writer:export_po")

json = PublicFunction("pavix.export.json", "pavix._formats.json_i18n.writer:export_json_i18n")

json_i18n = PublicFunction(
    "pavix.export.json_i18n", "pavix._formats.json_i18n.writer:export_json_i18n"
)

pavix = PublicFunction("pavix.export.pavix", "pavix._formats.pavix.writer:export_pavix")

idml = PublicFunction("pavix.export.idml", "pavix._formats.idml.writer:export_idml")

docx = PublicFunction("pavix.export.docx", "pavix._formats.docx.writer:export_docx")

pptx = PublicFunction("pavix.export.pptx", "pavix._formats.pptx.writer:export_pptx")

# End of the functions made from the rows.
