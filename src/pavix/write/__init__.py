"""The write functions of ``pavix.parse.write`` under a public path of their own; ``json``
writes JSON i18n, like ``json_i18n``."""

from pavix.parse.write import (
    csv,
    docx,
    html,
    idml,
    json,
    json_i18n,
    pavix,
    po,
    pptx,
    tmx,
    xliff,
    xlsx,
)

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
