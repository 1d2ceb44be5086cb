"""The fuzz drivers reach what they exist for: run for a few examples each, the native
driver drives a callable of every submodule of both extensions (the core extension's
deferred submodules included, which are empty until a name is first looked up), the thread
driver reads and reaches the readers' native objects, the lazy unit driver reads unread units
from two threads, and none leaves a file behind."""

import os
import re
import subprocess
import sys
import types
from pathlib import Path

import pavix._nativeformat
import pavix.pavixcore

_FUZZ = Path(__file__).resolve().parents[2] / "fuzz"


def _run(tmp_path, driver, examples):
    done = subprocess.run(
        [sys.executable, str(_FUZZ / driver), "--examples", str(examples)],
        capture_output=True,
        text=True,
        env={**os.environ, "TMPDIR": str(tmp_path)},
        check=False,
        timeout=600,
    )
    assert done.returncode == 0, done.stdout[-2000:] + done.stderr[-4000:]
    assert "findings: 0" in done.stdout
    assert list(tmp_path.iterdir()) == []  # the driver's scratch folder is gone
    return done.stdout


def _submodules_with_callables(module, seen):
    """Dotted names (below the extension) of ``module``'s submodules that hold a callable."""
    found = set()
    for name in dir(module):
        value = getattr(module, name)
        if isinstance(value, types.ModuleType) and id(value) not in seen:
            seen.add(id(value))
            if any(callable(getattr(value, key)) for key in dir(value) if key[:2] != "__"):
                found.add(value.__name__.removeprefix("pavix."))
            found |= _submodules_with_callables(value, seen)
    return found


def test_the_native_driver_drives_every_submodule_of_both_extensions(tmp_path):
    out = _run(tmp_path, "native.py", 1)
    reached, listed = map(int, re.search(r"^reached: (\d+) of (\d+)$", out, re.M).groups())
    assert reached == listed
    driven = re.search(r"^executions: \d+ in \d+ s \((.*)\)$", out, re.M).group(1)
    names = {entry.rpartition("=")[0] for entry in driven.split(", ")}
    driven_modules = {name.rpartition(".")[0] for name in names}
    # A name of a deferred submodule looked up here binds them all, as the driver must.
    assert pavix.pavixcore.db.LoadIdentities
    expected = _submodules_with_callables(pavix.pavixcore, set())
    expected |= _submodules_with_callables(pavix._nativeformat, set())
    assert len(expected) > 30
    assert sorted(expected - driven_modules) == []


def test_the_thread_driver_reads_and_reaches_native_objects(tmp_path):
    out = _run(tmp_path, "threads.py", 10)
    assert re.search(r"^executions: 10 in \d+ s \(readers=10\)$", out, re.M)
    touched = int(re.search(r"^touched: (\d+) native methods", out, re.M).group(1))
    assert touched >= 1


def test_the_lazy_unit_driver_reads_unread_units_from_two_threads(tmp_path):
    out = _run(tmp_path, "lazy_threads.py", 10)
    assert re.search(r"^executions: 10 in \d+ s \(first reads from two threads=10\)$", out, re.M)
