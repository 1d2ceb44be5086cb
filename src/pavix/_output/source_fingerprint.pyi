# Written from pavix/_output/source_fingerprint.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["source_fingerprint"]

def source_fingerprint(path: Any) -> tuple[int, int, int, int, int]: ...
