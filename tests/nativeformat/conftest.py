"""Access to the record reader's test tool, built with the C++ tests by scripts/test.sh."""

import json
import subprocess
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]


def _find_tool() -> Path | None:
    built = [p for p in REPO.glob("build/cpp-tests*/tests/cpp/xml_records_dump") if p.is_file()]
    return max(built, key=lambda p: p.stat().st_mtime) if built else None


@pytest.fixture(scope="session")
def read_records():
    """Reads files with the native record reader; one result dict per file."""
    tool = _find_tool()
    if tool is None:
        pytest.fail("xml_records_dump is not built; run scripts/test.sh")

    def read(paths, fmt="tmx", mode="full", strict=False, source=None, target=None, batch=256):
        args = [
            str(tool),
            fmt,
            mode,
            "1" if strict else "0",
            source or "-",
            target or "-",
            str(batch),
            *map(str, paths),
        ]
        out = subprocess.run(args, capture_output=True, check=True, timeout=600).stdout
        return [json.loads(line) for line in out.decode("utf-8").splitlines()]

    return read
