"""scripts/call_walk.py loaded as a module for the tests that trace a call through the
package: its walk of a call and its watch on every row checker."""

from __future__ import annotations

import importlib.util
import sys
from pathlib import Path

_SCRIPTS = Path(__file__).resolve().parents[1] / "scripts"


def load():
    sys.path.insert(0, str(_SCRIPTS))  # the walk imports the import graph beside it
    try:
        spec = importlib.util.spec_from_file_location("_pavix_call_walk", _SCRIPTS / "call_walk.py")
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
    finally:
        sys.path.remove(str(_SCRIPTS))
    return module


call_walk = load()
