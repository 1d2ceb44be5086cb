"""The write functions of ``pavix.parse.write`` under a public path of their own; ``json``
writes JSON i18n, like ``json_i18n``. Each format's module is loaded at the first call, so
importing this module loads no writer."""

from pavix._public_function import PublicFunction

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


# Each public name is its format's function, defined once in the format's package, called
# as this path.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.public_writers(__name__)
csv = PublicFunction("pavix.write.csv", "pavix._formats.csv.writer:export_csv")

xlsx = PublicFunction("pavix.write.xlsx", "pavix._formats.xlsx.writer:export_xlsx")

tmx = PublicFunction("pavix.write.tmx", "pavix._formats.tmx.writer:export_tmx")

xliff = PublicFunction("pavix.write.xliff", "pavix._formats.xliff.writer:export_xliff")

html = PublicFunction("pavix.write.html", "pavix._formats.html.writer:export_html")

po = PublicFunction("pavix.write.po", "pavix._formats.po.writer:export_po")

json = PublicFunction("pavix.write.json", "pavix._formats.json_i18n.writer:export_json_i18n")

json_i18n = PublicFunction(
    "pavix.write.json_i18n", "pavix._formats.json_i18n.writer:export_json_i18n"
)

pavix = PublicFunction("pavix.write.pavix", "pavix._formats.pavix.writer:export_pavix")

idml = PublicFunction("pavix.write.idml", "pavix._formats.idml.writer:export_idml")

docx = PublicFunction("pavix.write.docx", "pavix._formats.docx.writer:export_docx")

pptx = PublicFunction("pavix.write.pptx", "pavix._formats.pptx.writer:export_pptx")

# End of the functions made from the rows.
