"""Public names of the awaitable write functions (those of ``pavix.parse.write.async_``),
each asked of that module when first asked for here."""

# Through the package, which imports that module at its top (see pavix._importing).
from pavix.parse.write import async_ as _written

__getattr__ = _written.__getattr__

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
