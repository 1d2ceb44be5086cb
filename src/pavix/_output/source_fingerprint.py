"""The fingerprint of a source file that an export or a regeneration reads while it writes:
compared before and after, it tells that the file was saved (or replaced) meanwhile."""

from __future__ import annotations

import os
from typing import Any

from pavix._public_home import public_home

__all__ = ["source_fingerprint"]


def source_fingerprint(path: Any) -> tuple[int, int, int, int, int]:
    """Device, inode, size and the modification and change times of ``path``; a missing file
    raises ``FileNotFoundError`` naming it."""
    status = os.stat(path)
    return (
        status.st_dev,
        status.st_ino,
        status.st_size,
        status.st_mtime_ns,
        status.st_ctime_ns,
    )


public_home("pavix.io.source_fingerprint", source_fingerprint)
