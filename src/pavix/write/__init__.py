"""The write functions of ``pavix.parse.write`` under a public path of their own; ``json``
writes JSON i18n, like ``json_i18n``. Each is asked of ``pavix.parse.write`` when first asked
for here, so importing this module loads no writer."""

from pavix.parse.write import __getattr__ as __getattr__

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
