"""Every public path a caller calls, read from the public surface snapshot
(tests/api/public_surface.json) rather than listed by hand: each function of a public module,
each class or static method and each namespace's function reached from its class, and each
method of a document's ``export`` and ``regen``, reached from a document as the caller does.
Classes themselves (records, enumerations, errors) are made, not called as operations."""

from __future__ import annotations

import importlib
import inspect
import json
from collections.abc import Callable, Iterator
from pathlib import Path
from typing import Any

SNAPSHOT = Path(__file__).parent / "api" / "public_surface.json"
# The classes whose methods a caller reaches only through a document, by these paths.
REACHED_FROM_A_DOCUMENT = {"ExportProxy": "export", "RegenProxy": "regen"}


def _document():
    from pavix.data.structure import BaseStructure

    return BaseStructure("en", "de", {})


def _facade():
    from pavix.logic import Pavix

    return Pavix.from_document(_document())


# The classes whose methods a caller reaches on an object made so (the memory's handle needs a
# server, and is left to the memory's own tests).
MADE_OBJECTS = {("pavix.logic", "Pavix"): _facade}


def _members(module_name: str, name: str, members: dict) -> Iterator[tuple[str, Callable]]:
    owner = getattr(importlib.import_module(module_name), name)
    owner_path = f"{module_name.removeprefix('pavix').lstrip('.')}.{name}".lstrip(".")
    namespace = REACHED_FROM_A_DOCUMENT.get(name)
    for member, entry in members.items():
        if member.startswith("_") or "signature" not in entry:
            continue
        if namespace is not None:
            yield f"document.{namespace}.{member}", getattr(getattr(_document(), namespace), member)
            continue
        found = inspect.getattr_static(owner, member)
        make = MADE_OBJECTS.get((owner.__module__, owner.__qualname__))
        if inspect.isfunction(found) and make is not None:
            yield f"{owner_path}.{member}", getattr(make(), member)
        # A method needs an object of the class; one read from the class is called as it is.
        elif isinstance(found, classmethod | staticmethod) or not inspect.isfunction(found):
            value = getattr(owner, member)
            # What a class takes from another library (a pool's own methods) is that library's.
            home = getattr(value, "__module__", None) or "pavix"
            if callable(value) and not isinstance(value, type) and home.startswith("pavix"):
                yield f"{owner_path}.{member}", value


def public_paths() -> list[tuple[str, Any]]:
    """(path, callable) of every public path, "parse.po", "stream.async_.xlsx",
    "exporters.write.po", "document.export.po", sorted by path."""
    snapshot = json.loads(SNAPSHOT.read_text(encoding="utf-8"))
    found = {}
    for module_name, module_entry in snapshot.items():
        names = module_entry.get("names", {}) if isinstance(module_entry, dict) else {}
        module_path = module_name.removeprefix("pavix").lstrip(".")
        for name, entry in names.items():
            if name.startswith("_"):
                continue
            if "members" in entry:
                found.update(_members(module_name, name, entry["members"]))
            elif entry.get("kind") in ("function", "coroutine function"):
                value = getattr(importlib.import_module(module_name), name)
                found[f"{module_path}.{name}".lstrip(".")] = value
    return sorted(found.items())


def checker_words() -> list[str]:
    """The words of every argument check of every checker the public modules made, as the
    checkers hold them: the texts a refusal puts before "object expected; got <type>"."""
    import sys
    import types

    from pavix.pavixcore.api import Checker

    for module_name in json.loads(SNAPSHOT.read_text(encoding="utf-8")):
        importlib.import_module(module_name)
    checkers = set()
    for name, module in list(sys.modules.items()):
        if not name.startswith("pavix"):
            continue
        for value in list(vars(module).values()):
            found = vars(value).values() if isinstance(value, types.SimpleNamespace) else [value]
            checkers.update(checker for checker in found if isinstance(checker, Checker))
    return sorted({row[3] for checker in checkers for row in checker.__rows__})


# The classes a document's ``export`` and ``regen`` are, by the paths a caller reaches them.
_REACHED_AS = {"ExportProxy": "document.export", "RegenProxy": "document.regen"}


def paths_wrapping(functions):
    """(path, value, function) of each public name that is, or wraps, a function of
    ``functions``, sorted by path."""
    snapshot = json.loads(SNAPSHOT.read_text(encoding="utf-8"))
    found = []
    for module_name, module_entry in snapshot.items():
        names = module_entry.get("names", {}) if isinstance(module_entry, dict) else {}
        for name, entry in names.items():
            members = entry.get("members")
            if members is None and "signature" not in entry:
                continue  # a value, a submodule
            owner = importlib.import_module(module_name)
            owner_path = module_name.removeprefix("pavix.")
            if members is None:
                named = [(f"{owner_path}.{name}", getattr(owner, name))]
            else:
                cls = getattr(owner, name)
                reached = _REACHED_AS.get(name, f"{owner_path}.{name}")
                named = [(f"{reached}.{member}", getattr(cls, member)) for member in members]
            for path, value in named:
                function = _wrapped_one_of(value, functions)
                if function is not None:
                    found.append((path, value, function))
    return sorted(found, key=lambda case: case[0])


def _wrapped_one_of(value, functions):
    for _depth in range(8):  # a public name, a method, a coroutine function's mark
        if value in functions:
            return value
        value = getattr(value, "__wrapped__", None)
    return None
