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
def _load_po():
    from pavix._formats.po.regen import regen_po

    return regen_po


po = PublicFunction("pavix.parse.write.regen.po", _load_po)


def _load_po_async():
    from pavix._formats.po.regen import regen_po_async

    return regen_po_async


po_async = PublicFunction("pavix.parse.write.regen.po_async", _load_po_async)


def _load_xliff():
    from pavix._formats.xliff.regen import regen_xliff

    return regen_xliff


xliff = PublicFunction("pavix.parse.write.regen.xliff", _load_xliff)


def _load_xliff_async():
    from pavix._formats.xliff.regen import regen_xliff_async

    return regen_xliff_async


xliff_async = PublicFunction("pavix.parse.write.regen.xliff_async", _load_xliff_async)


def _load_tmx():
    from pavix._formats.tmx.regen import regen_tmx

    return regen_tmx


tmx = PublicFunction("pavix.parse.write.regen.tmx", _load_tmx)


def _load_tmx_async():
    from pavix._formats.tmx.regen import regen_tmx_async

    return regen_tmx_async


tmx_async = PublicFunction("pavix.parse.write.regen.tmx_async", _load_tmx_async)


def _load_csv():
    from pavix._formats.csv.regen import regen_csv

    return regen_csv


csv = PublicFunction("pavix.parse.write.regen.csv", _load_csv)


def _load_csv_async():
    from pavix._formats.csv.regen import regen_csv_async

    return regen_csv_async


csv_async = PublicFunction("pavix.parse.write.regen.csv_async", _load_csv_async)


def _load_json_i18n():
    from pavix._formats.json_i18n.regen import regen_json_i18n

    return regen_json_i18n


json_i18n = PublicFunction("pavix.parse.write.regen.json_i18n", _load_json_i18n)


def _load_json_i18n_async():
    from pavix._formats.json_i18n.regen import regen_json_i18n_async

    return regen_json_i18n_async


json_i18n_async = PublicFunction("pavix.parse.write.regen.json_i18n_async", _load_json_i18n_async)


def _load_json():
    from pavix._formats.json_i18n.regen import regen_json_i18n

    return regen_json_i18n


json = PublicFunction("pavix.parse.write.regen.json", _load_json)


def _load_json_async():
    from pavix._formats.json_i18n.regen import regen_json_i18n_async

    return regen_json_i18n_async


json_async = PublicFunction("pavix.parse.write.regen.json_async", _load_json_async)


def _load_xlsx():
    from pavix._formats.xlsx.regen import regen_xlsx

    return regen_xlsx


xlsx = PublicFunction("pavix.parse.write.regen.xlsx", _load_xlsx)


def _load_xlsx_async():
    from pavix._formats.xlsx.regen import regen_xlsx_async

    return regen_xlsx_async


xlsx_async = PublicFunction("pavix.parse.write.regen.xlsx_async", _load_xlsx_async)


def _load_html():
    from pavix._formats.html.regen import regen_html

    return regen_html


html = PublicFunction("pavix.parse.write.regen.html", _load_html)


def _load_html_async():
    from pavix._formats.html.regen import regen_html_async

    return regen_html_async


html_async = PublicFunction("pavix.parse.write.regen.html_async", _load_html_async)


def _load_idml():
    from pavix._formats.idml.regen import regen_idml

    return regen_idml


idml = PublicFunction("pavix.parse.write.regen.idml", _load_idml)


def _load_idml_async():
    from pavix._formats.idml.regen import regen_idml_async

    return regen_idml_async


idml_async = PublicFunction("pavix.parse.write.regen.idml_async", _load_idml_async)


def _load_docx():
    from pavix._formats.docx.regen import regen_docx

    return regen_docx


docx = PublicFunction("pavix.parse.write.regen.docx", _load_docx)


def _load_docx_async():
    from pavix._formats.docx.regen import regen_docx_async

    return regen_docx_async


docx_async = PublicFunction("pavix.parse.write.regen.docx_async", _load_docx_async)


def _load_pptx():
    from pavix._formats.pptx.regen import regen_pptx

    return regen_pptx


pptx = PublicFunction("pavix.parse.write.regen.pptx", _load_pptx)


def _load_pptx_async():
    from pavix._formats.pptx.regen import regen_pptx_async

    return regen_pptx_async


pptx_async = PublicFunction("pavix.parse.write.regen.pptx_async", _load_pptx_async)

# End of the functions made from the rows.
