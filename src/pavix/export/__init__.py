"""Public names of the write functions (the same objects as in ``pavix.parse.write``), each
asked of that module when first asked for here."""

from pavix.export import async_
from pavix.parse.write import __getattr__ as __getattr__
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
