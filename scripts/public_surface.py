"""Writes, or checks, the snapshot of the package's public surface.

    python scripts/public_surface.py           # rewrite tests/api/public_surface.json
    python scripts/public_surface.py --check   # fail when the package differs from it
    python scripts/public_surface.py --print   # the live surface as JSON on stdout

Every module of pavix whose dotted path has no private part is imported; for each public
name it records the kind, the signature text and the docstring, and for a class the same of
each public member. A move of code behind the public names must leave the file unchanged.
Run it with the project's interpreter after building, from any directory: the installed
package is what gets imported.
"""

import argparse
import difflib
import enum
import importlib
import inspect
import json
import pkgutil
import re
import sys
import types
from pathlib import Path

SNAPSHOT = Path(__file__).resolve().parents[1] / "tests" / "api" / "public_surface.json"
# Addresses in a default's repr change from run to run.
_ADDRESS = re.compile(r" at 0x[0-9a-fA-F]+")


def _public_modules():
    import pavix

    names = ["pavix"]
    for info in pkgutil.walk_packages(pavix.__path__, "pavix."):
        if not any(part.startswith("_") for part in info.name.split(".")):
            names.append(info.name)
    return sorted(names)


def _text(value):
    return None if value is None else _ADDRESS.sub(" at 0x…", value)


def _signature(obj):
    try:
        return _text(str(inspect.signature(obj)))
    except (TypeError, ValueError):
        return None


def _value_text(value):
    if isinstance(value, (set, frozenset)):
        return f"{type(value).__name__}({sorted(map(repr, value))})"
    if isinstance(value, dict):
        return _text(repr({k: value[k] for k in sorted(value, key=repr)}))
    return _text(repr(value))


def _kind(value):
    if isinstance(value, types.ModuleType):
        return "module"
    if isinstance(value, enum.EnumMeta):
        return "enum"
    if isinstance(value, type):
        return "class"
    if inspect.iscoroutinefunction(value):
        return "coroutine function"
    # A generic alias is callable but is a type written down, not an operation.
    if callable(value) and not isinstance(value, (types.GenericAlias, types.UnionType)):
        if type(value).__module__ == "typing":
            return f"value {type(value).__name__}"
        # Native or Python alike: what a caller sees is a function.
        return "function"
    return f"value {type(value).__name__}"


def _member(owner, name):
    raw = inspect.getattr_static(owner, name)
    if isinstance(raw, classmethod):
        kind = "classmethod"
    elif isinstance(raw, staticmethod):
        kind = "staticmethod"
    elif isinstance(raw, property):
        return {"kind": "property", "doc": _text(raw.__doc__)}
    elif inspect.isfunction(raw) or inspect.ismethoddescriptor(raw):
        kind = "method"
    elif inspect.isdatadescriptor(raw):
        return {"kind": "descriptor", "doc": _text(getattr(raw, "__doc__", None))}
    else:
        value = getattr(owner, name)
        if isinstance(owner, enum.EnumMeta) and isinstance(value, owner):
            return {"kind": "member", "value": _value_text(value.value)}
        if callable(value) and not isinstance(value, type):
            kind = "method"
        else:
            return {"kind": _kind(value), "value": _value_text(value)}
    value = getattr(owner, name)
    if inspect.iscoroutinefunction(value):
        kind = f"coroutine {kind}"
    return {"kind": kind, "signature": _signature(value), "doc": _text(value.__doc__)}


def _builtin_member(cls, name):
    """Whether ``name`` comes to ``cls`` from a builtin type (str, int, dict, ...) or the
    enumeration machinery, not from the package."""
    for base in cls.__mro__:
        if name in vars(base):
            return base.__module__ in ("builtins", "enum")
    return False


def _entry(module_name, value):
    kind = _kind(value)
    if kind == "module":
        return {"kind": kind, "name": value.__name__}
    if kind.startswith("value"):
        return {"kind": kind, "value": _value_text(value)}
    entry = {"kind": kind, "signature": _signature(value), "doc": _text(value.__doc__)}
    if kind in ("class", "enum"):
        entry["members"] = {
            name: _member(value, name)
            for name in sorted(dir(value))
            if not name.startswith("_") and not _builtin_member(value, name)
        }
    return entry


def _public_names(module):
    names = set(getattr(module, "__all__", ()))
    if not names:
        names = {name for name in vars(module) if not name.startswith("_")}
        names = {
            name
            for name in names
            if not isinstance(vars(module)[name], types.ModuleType)
            or vars(module)[name].__name__.startswith(module.__name__ + ".")
        }
    names |= set(getattr(getattr(module, "__getattr__", None), "lazy_names", ()))
    return sorted(names)


def surface():
    """The public surface of the installed package, as plain data."""
    modules = _public_modules()
    loaded = {name: importlib.import_module(name) for name in modules}
    result = {}
    for module_name, module in loaded.items():
        result[module_name] = {
            "doc": _text(module.__doc__),
            "all": list(module.__all__) if hasattr(module, "__all__") else None,
            "names": {
                name: _entry(module_name, getattr(module, name)) for name in _public_names(module)
            },
        }
    return result


def render():
    return json.dumps(surface(), indent=1, ensure_ascii=False, sort_keys=True) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--check", action="store_true")
    group.add_argument("--print", action="store_true")
    arguments = parser.parse_args()
    text = render()
    if arguments.print:
        sys.stdout.write(text)
        return 0
    if arguments.check:
        kept = SNAPSHOT.read_text(encoding="utf-8")
        if kept == text:
            return 0
        sys.stdout.writelines(
            difflib.unified_diff(
                kept.splitlines(True), text.splitlines(True), str(SNAPSHOT), "installed package"
            )
        )
        return 1
    SNAPSHOT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
