"""Public names of the awaitable write functions (those of ``pavix.parse.write.async_``)."""

from pavix.parse.write.async_ import (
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
