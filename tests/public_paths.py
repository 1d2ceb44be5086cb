"""The public paths of a set of functions, found in the public surface snapshot rather than
listed by hand: every name of a module, or method of a class in one, that is or wraps one of
them (``parse.po``, ``exporters.regen.regen_po``, ``document.regen.po``)."""

import importlib
import json
from pathlib import Path

_SNAPSHOT = Path(__file__).with_name("api") / "public_surface.json"
# The classes a document's ``export`` and ``regen`` are: the caller reaches their methods only
# through a document, by these paths.
_REACHED_AS = {"ExportProxy": "document.export", "RegenProxy": "document.regen"}


def public_paths(functions):
    """(path, value, function) of each public name that is, or wraps, a function of
    ``functions``, sorted by path."""
    snapshot = json.loads(_SNAPSHOT.read_text(encoding="utf-8"))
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
