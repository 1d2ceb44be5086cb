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
def _load_csv():
    from pavix._formats.csv.writer import export_csv

    return export_csv


csv = PublicFunction("pavix.write.csv", _load_csv)


def _load_xlsx():
    from pavix._formats.xlsx.writer import export_xlsx

    return export_xlsx


xlsx = PublicFunction("pavix.write.xlsx", _load_xlsx)


def _load_tmx():
    from pavix._formats.tmx.writer import export_tmx

    return export_tmx


tmx = PublicFunction("pavix.write.tmx", _load_tmx)


def _load_xliff():
    from pavix._formats.xliff.writer import export_xliff

    return export_xliff


xliff = PublicFunction("pavix.write.xliff", _load_xliff)


def _load_html():
    from pavix._formats.html.writer import export_html

    return export_html


html = PublicFunction("pavix.write.html", _load_html)


def _load_po():
    from pavix._formats.po.writer import export_po

    return export_po


po = PublicFunction("pavix.write.po", _load_po)


def _load_json():
    from pavix._formats.json_i18n.writer import export_json_i18n

    return export_json_i18n


json = PublicFunction("pavix.write.json", _load_json)


def _load_json_i18n():
    from pavix._formats.json_i18n.writer import export_json_i18n

    return export_json_i18n


json_i18n = PublicFunction("pavix.write.json_i18n", _load_json_i18n)


def _load_pavix():
    from pavix._formats.pavix.writer import export_pavix

    return export_pavix


pavix = PublicFunction("pavix.write.pavix", _load_pavix)


def _load_idml():
    from pavix._formats.idml.writer import export_idml

    return export_idml


idml = PublicFunction("pavix.write.idml", _load_idml)


def _load_docx():
    from pavix._formats.docx.writer import export_docx

    return export_docx


docx = PublicFunction("pavix.write.docx", _load_docx)


def _load_pptx():
    from pavix._formats.pptx.writer import export_pptx

    return export_pptx


pptx = PublicFunction("pavix.write.pptx", _load_pptx)

# End of the functions made from the rows.
