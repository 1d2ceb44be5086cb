"""Every benchmark under bench/ runs on a tiny input (PAVIX_BENCH_SMOKE=1), so one that no
longer runs, or whose results no longer equal its peer's, fails here; no time is judged. The
scripts are found by listing the folder: a new one is covered as it is added."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

_REPO = Path(__file__).resolve().parents[2]
_BENCH = _REPO / "bench"
# Helpers (bench/_*.py) are no benchmarks; the engine benchmarks have their own runner.
_SCRIPTS = sorted(
    path.relative_to(_BENCH)
    for path in [*_BENCH.glob("*.py"), *_BENCH.glob("cpp/*.py"), *_BENCH.glob("cpp/*.sh")]
    if not path.name.startswith("_")
)
# Scripts that are broken until their repair lands, each with the reason; remove a line once
# the script runs again.
# Scripts that configure and build the engine tests' build folder, which two at once would
# corrupt: they share a worker.
_ENGINE_BUILD = {"xml_reader.py", "cpp/run.sh"}


def _needs_server(script: Path) -> bool:
    return re.search(r"\btest_dsn\(", (_BENCH / script).read_text(encoding="utf-8")) is not None


def _marks(name: str) -> list:
    marks = []
    if name in _ENGINE_BUILD:
        marks.append(pytest.mark.xdist_group("engine-tests-build"))
    return marks


def _command(script: Path) -> list[str]:
    if script.suffix == ".sh":
        return ["bash", str(_BENCH / script)]
    # The engine benchmarks' Python peer takes the number of ids it registers.
    arguments = ["1000"] if script.name == "python_set_peer.py" else []
    return [sys.executable, str(_BENCH / script), *arguments]


@pytest.mark.parametrize(
    "script",
    [
        pytest.param(script, marks=_marks(script.as_posix()), id=script.as_posix())
        for script in _SCRIPTS
    ],
)
def test_the_benchmark_runs_on_a_tiny_input(tmp_path, script):
    environment = {
        **os.environ,
        "PAVIX_BENCH_SMOKE": "1",
        # Generated inputs and outputs stay in the test's folder.
        "PAVIX_BENCH_TMP": str(tmp_path),
        "TMPDIR": str(tmp_path),
    }
    if _needs_server(script) and not os.environ.get("PAVIX_TEST_DSN"):
        message = "PAVIX_TEST_DSN is not set: scripts/test.sh starts a server and sets it"
        if os.environ.get("CI"):
            pytest.fail(message)
        pytest.skip(message)
    done = subprocess.run(
        _command(script), cwd=_BENCH, env=environment, capture_output=True, text=True
    )
    assert done.returncode == 0, f"{done.stdout[-3000:]}\n{done.stderr[-6000:]}"
