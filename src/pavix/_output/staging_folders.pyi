# Written from pavix/_output/staging_folders.py by scripts/generate_stubs.py.
# Do not edit.

from pathlib import Path
from typing import Any

__all__ = [
    "make_staging_directory",
    "name_unnamed_files",
    "remove_stale_staging",
    "staging_name",
    "unnamed_file",
]

def make_staging_directory(parent: Path, prefix: str) -> Path: ...
def name_unnamed_files(files: list[tuple[str, Any]], folder: Path) -> None: ...
def remove_stale_staging(parent: Path, prefix: str) -> None: ...
def staging_name(prefix: str) -> str: ...
def unnamed_file(
    directory: Path, mode: str = "w+b", encoding: str | None = None, newline: str | None = None
) -> Any: ...
