"""The asynchronous face of the package, one short name per module.

`database` is bound when this package is imported; the other five are bound on first access,
so importing the translation memory does not load the import and export machinery.
"""

from pavix import _api
from pavix.async_ import database

__all__ = ["convert", "database", "export", "parse", "stream", "write"]

__getattr__ = _api.lazy_attributes(
    __name__,
    {
        "export": "pavix.export.async_",
        "parse": "pavix.parse.async_",
        "write": "pavix.parse.write.async_",
        "convert": "pavix.quick_parse.async_",
        "stream": "pavix.stream.async_",
    },
)
