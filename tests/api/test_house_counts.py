"""The counts script's tally of hand-written check calls, over a small tree: the native record
checks, the modules' own helpers and the refusals are counted where code calls them, and
neither the blocks the generator writes, nor comments and definitions, nor the functions of
``_checking`` that make the row checkers are."""

import subprocess
import sys
from pathlib import Path

import pytest

_SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "house_counts.py"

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
    package = tmp_path / "src" / "pavix"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text("")
    (package / "_operations.py").write_text('ROWS = (("text", "str", None, "ANY"),)\n')
    (package / "_checking.py").write_text(_CHECKING)
    (package / "memory.py").write_text(_MODULE)
    done = subprocess.run(
        [sys.executable, str(_SCRIPT), str(tmp_path)], capture_output=True, text=True, check=True
    )
    counts = dict(line.rsplit(": ", 1) for line in done.stdout.splitlines())
    expected = {
        '"ANY" checks in the rows (tables sharing a group count it again)': "1",
        "hand-written check calls: expect": "2",
        "hand-written check calls: _expect/_check*": "1",
        "hand-written check calls: refuse*": "1",
    }
    assert {name: counts[name] for name in expected} == expected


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
    package = tmp_path / "src" / "pavix"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text("")
    (package / "_operations.py").write_text("")
    (package / "_checking.py").write_text("")
    (package / "memory.py").write_text(module)
    done = subprocess.run(
        [sys.executable, str(_SCRIPT), str(tmp_path)], capture_output=True, text=True, check=True
    )
    counts = dict(line.rsplit(": ", 1) for line in done.stdout.splitlines())
    assert counts[_COUNT] == str(unexplained)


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
    package = tmp_path / "src" / "pavix"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text("")
    (package / "_operations.py").write_text(_TARGET_ROWS)
    (package / "_checking.py").write_text("")
    for name, text in _TARGET_MODULES.items():
        (package / name).write_text(text)
    done = subprocess.run(
        [sys.executable, str(_SCRIPT), str(tmp_path)], capture_output=True, text=True, check=True
    )
    counts = dict(line.rsplit(": ", 1) for line in done.stdout.splitlines())
    assert counts["defs per target operation (most)"] == "2"
    assert counts["defs of the target operations"] == "2"
