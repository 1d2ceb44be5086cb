"""Public names of the awaitable write functions (those of ``pavix.parse.write.async_``),
each format's module loaded at the first call."""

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
# made_writers.public_writers(__name__, awaitable=True)
csv = PublicFunction("pavix.export.async_.csv", "pavix._formats.csv.writer:export_csv_async")

xlsx = PublicFunction("pavix.export.async_.xlsx", "pavix._formats.xlsx.writer:export_xlsx_async")

tmx = PublicFunction("pavix.export.async_.tmx", "pavix._formats.tmx.writer:export_tmx_async")

xliff = PublicFunction(
    "pavix.export.async_.xliff", "pavix._formats.xliff.writer:export_xliff_async"
)

html = PublicFunction("pavix.export.async_.html", "pavix._formats.html.writer:export_html_async")

po = PublicFunction("pavix.export.async_.po", "pavix._formats.po.writer:export_po_async")

json = PublicFunction(
    "pavix.export.async_.json", "pavix._formats.json_i18n.writer:export_json_i18n_async"
)

json_i18n = PublicFunction(
    "pavix.export.async_.json_i18n", "pavix._formats.json_i18n.writer:export_json_i18n_async"
)

pavix = PublicFunction(
    "pavix.export.async_.pavix", "pavix._formats.pavix.writer:export_pavix_async"
)

idml = PublicFunction("pavix.export.async_.idml", "pavix._formats.idml.writer:export_idml_async")

docx = PublicFunction("pavix.export.async_.docx", "pavix._formats.docx.writer:export_docx_async")

pptx = PublicFunction("pavix.export.async_.pptx", "pavix._formats.pptx.writer:export_pptx_async")

# End of the functions made from the rows.
