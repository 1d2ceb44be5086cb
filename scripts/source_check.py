"""What the source checks (error_route.py, literal_messages.py, literal_python_messages.py)
share: the files below the paths they are given, and the report of what they find."""

from __future__ import annotations

import sys
from collections.abc import Callable, Iterable
from pathlib import Path


def source_files(paths: Iterable[Path], suffixes: tuple[str, ...]) -> list[Path]:
    """Each path that is a file, and the files with one of ``suffixes`` below each folder."""
    files = []
    for path in paths:
        if path.is_dir():
            files += sorted(p for p in path.rglob("*") if p.suffix in suffixes)
        else:
            files.append(path)
    return files


def report(
    files: Iterable[Path], offences: Callable[[Path], list[tuple[int, str]]], hint: str
) -> int:
    """Prints ``file:line: statement`` for each offence and then ``hint`` on standard error;
    the exit status: 1 when there was an offence."""
    failed = False
    for path in files:
        for number, statement in offences(path):
            print(f"{path}:{number}: {statement}")
            failed = True
    if failed:
        print(hint, file=sys.stderr)
    return 1 if failed else 0
