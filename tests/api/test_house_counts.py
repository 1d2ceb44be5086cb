"""The counts script's tally of hand-written check calls, over a small tree: the native record
checks, the modules' own helpers and the refusals are counted where code calls them, and
neither the blocks the generator writes, nor comments and definitions, nor the functions of
``_api`` that make the row checkers are."""

import subprocess
import sys
from pathlib import Path

_SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "house_counts.py"

_API = """
def _check_of(check):
    return check


def refused_as(check):
    return _check_of(check)
"""
_MODULE = """
from pavix import _api
from pavix.pavixcore import records as _records


def _expect(value):
    _records.expect(value, str, "str")


def load(value, label):
    _expect(value)
    _records.expect_stored_text(label, "label")
    _refuse_late(value)
    _api.refused_as(_api._check_of("TEXT"))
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
    (package / "_api.py").write_text(_API)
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
