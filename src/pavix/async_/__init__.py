"""The asynchronous face of the package, one short name per module.

`database` is bound when this package is imported; the other five are bound on first access,
so importing the translation memory does not load the import and export machinery.
"""

import importlib
from types import ModuleType

from pavix.async_ import database

__all__ = ["convert", "database", "export", "parse", "stream", "write"]

_LAZY_MODULES = {
    "export": "pavix.export.async_",
    "parse": "pavix.parse.async_",
    "write": "pavix.parse.write.async_",
    "convert": "pavix.quick_parse.async_",
    "stream": "pavix.stream.async_",
}


def __getattr__(name: str) -> ModuleType:
    target = _LAZY_MODULES.get(name)
    if target is None:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    try:
        module = importlib.import_module(target)
    except ModuleNotFoundError as error:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}") from error
    globals()[name] = module
    return module
