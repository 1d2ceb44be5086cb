"""Folders where a set of outputs waits for its commit, named after the process that stages
in them: a killed process cannot remove its own, so the next run removes those of
processes that no longer run."""

from __future__ import annotations

import os
import secrets
import shutil
from pathlib import Path

__all__ = ["make_staging_directory", "remove_stale_staging"]


def make_staging_directory(parent: Path, prefix: str) -> Path:
    """A new folder in ``parent`` named ``prefix`` + this process's id + a random part; made
    as any folder is (the umask decides)."""
    owned = prefix + str(os.getpid()) + "-"
    while True:
        staging = parent / (owned + secrets.token_hex(4))
        try:
            staging.mkdir()
        except FileExistsError:
            continue
        return staging


def remove_stale_staging(parent: Path, prefix: str) -> None:
    """Removes the folders ``make_staging_directory(parent, prefix)`` made for processes that
    no longer run (a killed export); those of running processes stay."""
    with os.scandir(parent) as entries:
        for entry in entries:
            if not entry.name.startswith(prefix) or not entry.is_dir(follow_symlinks=False):
                continue
            owner = entry.name[len(prefix) :].partition("-")[0]
            if not owner.isdigit() or int(owner) == os.getpid():
                continue
            try:
                os.kill(int(owner), 0)
            except ProcessLookupError:
                shutil.rmtree(entry.path, ignore_errors=True)
            except OSError:
                continue
