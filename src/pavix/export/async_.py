"""Public names of the awaitable write functions (those of ``pavix.parse.write.async_``)."""

# Through the package, which imports that module at its top (see pavix._importing).
from pavix.parse.write import async_ as _written

csv = _written.csv
docx = _written.docx
html = _written.html
idml = _written.idml
json = _written.json
json_i18n = _written.json_i18n
pavix = _written.pavix
po = _written.po
pptx = _written.pptx
tmx = _written.tmx
xliff = _written.xliff
xlsx = _written.xlsx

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
