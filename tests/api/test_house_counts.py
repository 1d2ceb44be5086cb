"""The counts script's tally of hand-written check calls, over a small tree: the native record
checks, the modules' own helpers and the refusals are counted where code calls them, and
neither the blocks the generator writes, nor comments and definitions, nor the functions of
``_checking`` that make the row checkers are."""

import subprocess
import sys
from pathlib import Path

import pytest

_SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "house_counts.py"


def _counts(tmp_path, modules):
    """The counts of a tree whose package holds ``modules`` (file name: text), besides an empty
    ``__init__.py``, ``_operations.py`` and ``_checking.py`` unless given."""
    package = tmp_path / "src" / "pavix"
    package.mkdir(parents=True)
    for name, text in {
        "__init__.py": "",
        "_operations.py": "",
        "_checking.py": "",
        **modules,
    }.items():
        (package / name).write_text(text)
    done = subprocess.run(
        [sys.executable, str(_SCRIPT), str(tmp_path)], capture_output=True, text=True, check=True
    )
    return dict(line.rsplit(": ", 1) for line in done.stdout.splitlines())


_CHECKING = """
def _check_of(check):
    return check


def refused_as(check):
    return _check_of(check)
"""
_MODULE = """
from pavix import _checking
from pavix.pavixcore import records as _records


def _expect(value):
    _records.expect(value, str, "str")


def load(value, label):
    _expect(value)
    _records.expect_stored_text(label, "label")
    _refuse_late(value)
    _checking.refused_as(_checking._check_of("TEXT"))
    # _records.expect(value, str, "str"), said in a comment
    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    _checks.load(value)
    _records.expect(value, str, "str")
    # End of the functions made from the rows.
    reader.expect(value)
"""


def test_the_hand_written_check_calls_are_counted_by_kind(tmp_path):
    rows = 'ROWS = (("text", "str", None, "ANY"),)\n'
    counts = _counts(
        tmp_path, {"_operations.py": rows, "_checking.py": _CHECKING, "memory.py": _MODULE}
    )
    expected = {
        '"ANY" checks in the rows (tables sharing a group count it again)': "1",
        "hand-written check calls: expect": "2",
        "hand-written check calls: _expect/_check*": "1",
        "hand-written check calls: refuse*": "1",
    }
    assert {name: counts[name] for name in expected} == expected


# Where a public path's functions are written: a private home it re-exports at its top counts
# as the public path, another private room does not (by the case's name: the home's file and
# whether its function counts).
_HOMES = {
    "a-format-package": ("_formats/po/writer.py", True),
    "the-outputs-ground": ("_output/atomic.py", True),
    "the-types-ground": ("_types/content.py", True),
    "another-private-room": ("_reading/projection.py", False),
}


@pytest.mark.parametrize(("home", "counted"), _HOMES.values(), ids=_HOMES.keys())
def test_the_functions_a_public_path_re_exports_count_where_they_are_written(
    tmp_path, home, counted
):
    package = tmp_path / "src" / "pavix"
    (package / home).parent.mkdir(parents=True)
    (package / "__init__.py").write_text("")
    (package / "_operations.py").write_text("")
    (package / "_checking.py").write_text("")
    (package / home).write_text("def write(document, path, *, encoding, tag_syntax):\n    pass\n")
    module = "pavix." + home.removesuffix(".py").replace("/", ".")
    (package / "exporters.py").write_text(f"from {module} import write as write\n")
    done = subprocess.run(
        [sys.executable, str(_SCRIPT), str(tmp_path)], capture_output=True, text=True, check=True
    )
    counts = dict(line.rsplit(": ", 1) for line in done.stdout.splitlines())
    found = str(int(counted))
    assert counts["public functions"] == found
    assert counts["public functions with 4+ parameters"] == found
    assert counts["projection keyword re-declarations"] == found


_COUNT = "function-level imports without a reason"


# A module of the tree, and how many of its imports give no reason, by the case's name.
_IMPORTS = {
    "no-reason": ("def f():\n    import json\n", 1),
    "on-its-line": ("def f():\n    import json  # lazy: only f needs it\n", 0),
    "above": ("def f():\n    # Lazy: only f needs it.\n    import json\n", 0),
    "above-its-run": ("def f():\n    # Lazy: f alone.\n    import json\n    import csv\n", 0),
    "one-of-two": ("def f():\n    import json\n    x = 1\n    # Lazy.\n    import csv\n", 1),
    "above-the-lookup": (
        "def f(n):\n    # Lazy: each branch loads its own module.\n    if n:\n"
        "        import json\n    elif n is None:\n        import csv\n",
        0,
    ),
    "above-a-case": (
        "def f(n):\n    match n:\n        # Lazy: the first case alone.\n        case 1:\n"
        "            import json\n        case _:\n            import csv\n",
        1,
    ),
    "above-another": ("def f():\n    # Counts the rows.\n    x = 1\n    import json\n", 1),
    "above-the-def": ("# Reached when called.\ndef f():\n    import json\n", 0),
    "a-blank-line-between": ("def f():\n    # Lazy.\n\n    import json\n", 1),
    "in-a-method": ("class C:\n    def m(self):\n        import json\n", 1),
    "module-level": ("import json\n", 0),
    "never-run": ("TYPE_CHECKING = 0\ndef f():\n    if TYPE_CHECKING:\n        import json\n", 0),
    "made-by-the-generator": (
        "# Made from the rows by scripts/generate_operations.py; edit the rows or this call:\n"
        "def f():\n    import json\n# End of the functions made from the rows.\n",
        0,
    ),
}


@pytest.mark.parametrize(("module", "unexplained"), _IMPORTS.values(), ids=_IMPORTS.keys())
def test_function_level_imports_without_a_reason_are_counted(tmp_path, module, unexplained):
    assert _counts(tmp_path, {"memory.py": module})[_COUNT] == str(unexplained)


# A target operation's row, and modules that define it: by either name it goes by and its
# parameters in order; a def of another parameter list or a name bound again is none.
_TARGET_ROWS = """
TARGET_OPERATIONS = (
    {
        "name": "import_po_targets",
        "parameters": (("source_filepath",), ("target_filepaths",)),
        "keywords": (("progress",),),
    },
)
"""
_TARGET_MODULES = {
    "pipeline.py": "def import_po_targets(source_filepath, target_filepaths, *, progress):\n"
    "    pass\n",
    "public.py": "def po_targets(source_filepath, target_filepaths, *, progress):\n    pass\n"
    "def po_targets_of(source_filepath):\n    pass\n",
    "other.py": "def import_po_targets(source_filepath, *, progress):\n    pass\n"
    "from pipeline import import_po_targets as po_targets\n",
}


def test_each_target_operation_is_counted_where_it_is_defined(tmp_path):
    counts = _counts(tmp_path, {"_operations.py": _TARGET_ROWS, **_TARGET_MODULES})
    assert counts["defs per target operation (most)"] == "2"
    assert counts["defs of the target operations"] == "2"


# Modules binding public names each way: a generated assignment (twice: one way), a lazy face
# whose table names two modules of the tree, and a module ``__getattr__`` written by hand (one
# nested in a function is none).
_BINDING_MODULES = {
    "assigned.py": "from pavix._public_function import PublicFunction\n"
    "a = PublicFunction('pavix.assigned.a', load)\nb = PublicFunction.of('pavix.assigned.b', f)\n",
    "faced.py": "from pavix._lazy_face import lazy_face\n"
    "__getattr__, __dir__ = lazy_face(\n"
    "    globals(), {'x': 'pavix.assigned:a', 'y': 'pavix.by_hand'}\n"
    ")\n",
    "by_hand.py": "def __getattr__(name):\n    from pavix import assigned\n    return assigned\n",
    "nested.py": "def make():\n    def __getattr__(name):\n        return name\n\n"
    "    return __getattr__\n",
}


def test_the_ways_a_public_name_is_bound_are_counted(tmp_path):
    helpers = {"_public_function.py": "", "_lazy_face.py": ""}
    counts = _counts(tmp_path, {**helpers, **_BINDING_MODULES})
    expected = {
        "ways a public name is bound": "3",
        "module __getattr__ written by hand": "1",
        "modules with a lazy face": "1",
        # The face's table is no import written in a function: only the hand-written one is.
        "function-level imports": "1",
    }
    assert {name: counts[name] for name in expected} == expected
