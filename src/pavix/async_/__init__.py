"""The asynchronous face of the package, one short name per module.

`database` is bound when this package is imported; the other five are bound on first access,
so importing the translation memory does not load the import and export machinery.
"""

from pavix._lazy_face import lazy_face
from pavix.async_ import database

__all__ = ["convert", "database", "export", "parse", "stream", "write"]


# Lazy: the memory alone loads no reader.
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "convert": "pavix.quick_parse.async_",
        "export": "pavix.export.async_",
        "parse": "pavix.parse.async_",
        "stream": "pavix.stream.async_",
        "write": "pavix.parse.write.async_",
    },
)
