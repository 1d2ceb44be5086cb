"""The awaitable twins of the write functions of ``pavix.parse.write``, by the same names.

Each name is assigned below to the awaitable exporter of its format
(``pavix.exporters.export_<format>_async``), which checks its arguments at the call and
returns the run of its format's writing body on a cancellable worker. The exporter's module
is loaded at the first call.
"""

from pavix._public_function import PublicFunction
from pavix.data.structure import BaseStructure, StreamingStructure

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

Structure = BaseStructure | StreamingStructure


# Each public name is its format's function, defined once in the format's package, called
# as this path.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.public_writers(__name__, awaitable=True)
def _load_csv():
    from pavix._formats.csv.writer import export_csv_async

    return export_csv_async


csv = PublicFunction("pavix.parse.write.async_.csv", _load_csv)


def _load_xlsx():
    from pavix._formats.xlsx.writer import export_xlsx_async

    return export_xlsx_async


xlsx = PublicFunction("pavix.parse.write.async_.xlsx", _load_xlsx)


def _load_tmx():
    from pavix._formats.tmx.writer import export_tmx_async

    return export_tmx_async


tmx = PublicFunction("pavix.parse.write.async_.tmx", _load_tmx)


def _load_xliff():
    from pavix._formats.xliff.writer import export_xliff_async

    return export_xliff_async


xliff = PublicFunction("pavix.parse.write.async_.xliff", _load_xliff)


def _load_html():
    from pavix._formats.html.writer import export_html_async

    return export_html_async


html = PublicFunction("pavix.parse.write.async_.html", _load_html)


def _load_po():
    from pavix._formats.po.writer import export_po_async

    return export_po_async


po = PublicFunction("pavix.parse.write.async_.po", _load_po)


def _load_json():
    from pavix._formats.json_i18n.writer import export_json_i18n_async

    return export_json_i18n_async


json = PublicFunction("pavix.parse.write.async_.json", _load_json)


def _load_json_i18n():
    from pavix._formats.json_i18n.writer import export_json_i18n_async

    return export_json_i18n_async


json_i18n = PublicFunction("pavix.parse.write.async_.json_i18n", _load_json_i18n)


def _load_pavix():
    from pavix._formats.pavix.writer import export_pavix_async

    return export_pavix_async


pavix = PublicFunction("pavix.parse.write.async_.pavix", _load_pavix)


def _load_idml():
    from pavix._formats.idml.writer import export_idml_async

    return export_idml_async


idml = PublicFunction("pavix.parse.write.async_.idml", _load_idml)


def _load_docx():
    from pavix._formats.docx.writer import export_docx_async

    return export_docx_async


docx = PublicFunction("pavix.parse.write.async_.docx", _load_docx)


def _load_pptx():
    from pavix._formats.pptx.writer import export_pptx_async

    return export_pptx_async


pptx = PublicFunction("pavix.parse.write.async_.pptx", _load_pptx)

# End of the functions made from the rows.
