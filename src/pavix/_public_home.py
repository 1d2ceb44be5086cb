"""Classes and functions that live in a format package but keep the public module path they
have always been named, printed and pickled under."""

from __future__ import annotations


def public_home(module: str, *objects: type | object) -> None:
    """Name ``module`` (a public path that re-exports them) as the home of ``objects``."""
    for obj in objects:
        obj.__module__ = module
