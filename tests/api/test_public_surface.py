"""The public surface of the package (every public module's names, kinds, signatures and
docstrings, and those of each public class's members) is the checked-in snapshot: moving
code behind the public names leaves it as it is. A change meant to alter the surface
rewrites the snapshot with ``python scripts/public_surface.py`` and shows in its diff."""

import difflib
import subprocess
import sys
from pathlib import Path

_REPO = Path(__file__).resolve().parents[2]
_SCRIPT = _REPO / "scripts" / "public_surface.py"
_SNAPSHOT = Path(__file__).with_name("public_surface.json")


def test_the_public_surface_is_the_snapshot():
    # A fresh interpreter: no test has loaded, patched or replaced anything in it.
    live = subprocess.run(
        [sys.executable, str(_SCRIPT), "--print"], capture_output=True, text=True, check=True
    ).stdout
    kept = _SNAPSHOT.read_text(encoding="utf-8")
    diff = "".join(
        difflib.unified_diff(kept.splitlines(True), live.splitlines(True), "snapshot", "live", n=2)
    )
    assert not diff, diff[:20000]
