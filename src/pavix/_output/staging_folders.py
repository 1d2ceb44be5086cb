"""Where a set of outputs waits for its commit: files without a name, given names (in a
staging folder) only for the commit, so that a killed process leaves nothing behind. The
staging folders are named after the process that stages in them: one a killed process left
(or one staged in from the start, where files without a name cannot be made) is removed by
the next run."""

from __future__ import annotations

import errno
import os
import secrets
import shutil
from pathlib import Path
from typing import Any

from pavix._public_home import public_home

__all__ = [
    "make_staging_directory",
    "name_unnamed_files",
    "remove_stale_staging",
    "staging_name",
    "unnamed_file",
]


def staging_name(prefix: str) -> str:
    """A name for a staging folder of this process: ``prefix``, the process id, a random
    part."""
    return prefix + str(os.getpid()) + "-" + secrets.token_hex(8)


def make_staging_directory(parent: Path, prefix: str) -> Path:
    """A new folder in ``parent`` named ``prefix`` + this process's id + a random part; made
    as any folder is (the umask decides)."""
    while True:
        staging = parent / staging_name(prefix)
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


def unnamed_file(
    directory: Path, mode: str = "w+b", encoding: str | None = None, newline: str | None = None
) -> Any:
    """A new file without a name in ``directory`` that can be given one later (by a link to
    its descriptor's entry), opened with ``mode``, made as any file is (the umask decides);
    none where the platform or the file system has no such files."""
    flag = getattr(os, "O_TMPFILE", None)
    if flag is None or not os.path.isdir("/proc/self/fd"):
        return None
    try:
        descriptor = os.open(directory, flag | os.O_RDWR | os.O_CLOEXEC, 0o666)
    except OSError as error:
        # File systems without unnamed files refuse with EOPNOTSUPP; kernels that predate
        # the flag take it for O_DIRECTORY and refuse with EISDIR.
        if error.errno in (errno.EOPNOTSUPP, errno.EISDIR, errno.EINVAL):
            return None
        raise
    try:
        return open(descriptor, mode, encoding=encoding, newline=newline)
    except BaseException:
        os.close(descriptor)
        raise


def name_unnamed_files(files: list[tuple[str, Any]], folder: Path) -> None:
    """Links every (file name, unnamed file) pair into ``folder``, each file synced first."""
    directory = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        for file_name, file in files:
            file.flush()
            os.fsync(file.fileno())
            # A directory descriptor makes this linkat, which follows the descriptor's entry
            # to the file (plain link() would link the entry itself).
            os.link(f"/proc/self/fd/{file.fileno()}", file_name, dst_dir_fd=directory)
    finally:
        os.close(directory)


public_home(
    "pavix.io.staging_folders",
    make_staging_directory,
    name_unnamed_files,
    remove_stale_staging,
    staging_name,
    unnamed_file,
)
