"""Imports by module name that cannot deadlock another thread's import.

The interpreter takes a module's import lock before it imports the packages above the
module. Where such a package imports its own submodules at its top (``pavix.parsers``
imports every reader), two threads that import two of them for the first time can each hold
what the other waits for: one loads the package and comes to the submodule the other holds,
while the other waits for the package. Importing the packages first, from the outermost in,
holds no submodule's lock while a package above it loads.
"""

import importlib

__all__ = ["import_module"]


def import_module(name: str):
    """The module ``name``, every package above it imported first, from the outermost in."""
    dot = name.find(".")
    while dot != -1:
        importlib.import_module(name[:dot])
        dot = name.find(".", dot + 1)
    return importlib.import_module(name)
