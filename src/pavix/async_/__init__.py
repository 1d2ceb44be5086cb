"""The asynchronous face of the package, one short name per module.

`database` is bound when this package is imported; the other five are bound on first access,
so importing the translation memory does not load the import and export machinery.
"""

from pavix._reporting.table import missing_attribute
from pavix.async_ import database

__all__ = ["convert", "database", "export", "parse", "stream", "write"]


def __getattr__(name):
    if name == "export":
        # Lazy: bound at first access, so the memory alone loads no reader.
        from pavix.export import async_ as module
    elif name == "parse":
        # Lazy: bound at first access, so the memory alone loads no reader.
        from pavix.parse import async_ as module
    elif name == "write":
        # Lazy: bound at first access, so the memory alone loads no reader.
        from pavix.parse.write import async_ as module
    elif name == "convert":
        # Lazy: bound at first access, so the memory alone loads no reader.
        from pavix.quick_parse import async_ as module
    elif name == "stream":
        # Lazy: bound at first access, so the memory alone loads no reader.
        from pavix.stream import async_ as module
    else:
        raise missing_attribute(__name__, name)
    globals()[name] = module  # kept, so the lookup happens once
    return module


__getattr__.lazy_names = frozenset({"convert", "export", "parse", "stream", "write"})
