"""A name of a deferred submodule of the core extension is found whenever the module is alive:
looked up first by a finalizer at interpreter shutdown, once the interpreter no longer lists
the submodules in sys.modules, or after a caller removed them from there."""

import json
import subprocess
import sys

import pytest

_CHILD = """
import json, sys, types
import pavix.pavixcore as core

# Every submodule object as importing the extension made it, the deferred ones still empty.
held = {{name: value for name, value in vars(core).items() if isinstance(value, types.ModuleType)}}


def look_up():
    found = {{}}
    try:
        found["LoadIdentities"] = repr(core.db.LoadIdentities)
    except AttributeError as error:
        found["error"] = repr(error)
    found["empty"] = sorted(
        name for name, module in held.items() if not [k for k in vars(module) if k[0] != "_"]
    )
    print(json.dumps(found), file=sys.__stdout__, flush=True)


{when}
"""

_WHEN = {
    # An object alive until the main module is torn down at shutdown.
    "at-shutdown": ("class Late:\n    def __del__(self):\n        look_up()\nlate = Late()\n"),
    "removed-from-sys-modules": (
        "for name in [n for n in sys.modules if n.startswith('pavix.pavixcore.')]:\n"
        "    del sys.modules[name]\n"
        "look_up()\n"
    ),
}


@pytest.mark.parametrize("when", list(_WHEN))
def test_a_deferred_name_is_found_while_the_module_lives(when):
    done = subprocess.run(
        [sys.executable, "-c", _CHILD.format(when=_WHEN[when])],
        capture_output=True,
        text=True,
        check=True,
    )
    found = json.loads(done.stdout.strip().splitlines()[-1])
    assert "error" not in found, found
    assert found["LoadIdentities"] == "<class 'pavix.pavixcore.db.LoadIdentities'>"
    assert found["empty"] == []  # the bindings filled the very modules callers hold
