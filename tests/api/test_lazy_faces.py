"""The modules that serve names on first use, seen from a fresh interpreter: a served name is
listed before it is used and kept once it is, so it is looked up once."""

import json
import subprocess
import sys

import pytest

# A module serving names lazily, and one of its names that is not a submodule (importing a
# submodule binds it on its package by itself).
SERVED = [
    ("pavix", "Data"),
    ("pavix.importers", "import_po"),
    ("pavix.importers", "_peek_xml_root"),
    ("pavix.parse", "TmxParallelOptions"),
    ("pavix.stream", "PavixJsonContext"),
    ("pavix.io", "RefusedUnitError"),
    ("pavix.types", "Segment"),
    ("pavix.placeholders", "detect"),
    ("pavix._reading.native_gateway", "NativeReader"),
]


def _child(code):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


@pytest.mark.parametrize(("module", "name"), SERVED)
def test_a_served_name_is_listed_before_its_use_and_kept_after_it(module, name):
    seen = _child(
        f"import importlib, json\n"
        f"module = importlib.import_module({module!r})\n"
        f"before = ({name!r} in vars(module), {name!r} in dir(module))\n"
        f"value = getattr(module, {name!r})\n"
        f"kept = vars(module).get({name!r}) is value\n"
        f"print(json.dumps([*before, kept, getattr(value, '__name__', None)]))"
    )
    # The package itself lists its public names only.
    listed = module != "pavix"
    assert seen == [False, listed, True, name]
