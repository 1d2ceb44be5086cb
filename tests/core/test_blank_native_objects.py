"""Objects of the native classes made by __new__ alone refuse their methods without harm.

A pickle that names only our classes, or any caller of ``cls.__new__``, can hand a method an
object whose constructor never ran. Each class is tried in a process of its own, so a crash
names the class.
"""

import subprocess
import sys
import textwrap
import types

import pavix._nativeformat as nativeformat
import pavix.pavixcore as pavixcore
import pytest


def native_classes():
    found, seen = [], set()

    def walk(module):
        for name in sorted(vars(module)):
            value = getattr(module, name)
            if isinstance(value, types.ModuleType) and value.__name__.startswith(
                ("pavix.pavixcore", "pavix._nativeformat")
            ):
                if value.__name__ not in seen:
                    seen.add(value.__name__)
                    walk(value)
            elif isinstance(value, type) and not name.startswith("__"):
                found.append(f"{module.__name__}.{name}")

    # Most submodules of the core are filled at the first lookup of one of their names.
    pavixcore.db.LoadIdentities  # noqa: B018
    walk(pavixcore)
    walk(nativeformat)
    return found


PROBE = textwrap.dedent(
    """
    import importlib, sys, warnings
    warnings.simplefilter("ignore")
    module, _, name = sys.argv[1].rpartition(".")
    cls = getattr(importlib.import_module(module), name)
    try:
        blank = cls.__new__(cls)
    except Exception:
        sys.exit(0)
    for method in sorted(vars(cls)):
        if method.startswith("__") and method not in ("__iter__", "__next__", "__enter__",
                                                      "__exit__", "__call__"):
            continue
        try:
            bound = getattr(blank, method)  # a property may refuse the blank object
        except Exception:
            continue
        if not callable(bound):
            continue
        for args in ((), (None,), (None, None, None)):
            try:
                bound(*args)
            except Exception:
                pass
    """
)


@pytest.mark.parametrize("name", native_classes())
def test_a_blank_object_refuses_its_methods(name):
    done = subprocess.run(
        [sys.executable, "-c", PROBE, name], capture_output=True, text=True, timeout=120
    )
    assert done.returncode == 0, done.stderr[-2000:]
