"""A copy of the repository's checked-in tree in a temporary folder, for the checks in
scripts/ that must be seen failing on a tree that one edit has put out of step."""

import shutil
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
# What the checks read: the sources, the scripts and the formatter's settings.
_PARTS = ("src", "cpp", "scripts", "pyproject.toml")
_LEFT_OUT = shutil.ignore_patterns("__pycache__", "*.pyc", "*.so")


def copy_tree(destination: Path) -> Path:
    """The parts of the tree the checks read, copied below ``destination``."""
    for part in _PARTS:
        source = REPO / part
        if source.is_dir():
            shutil.copytree(source, destination / part, ignore=_LEFT_OUT)
        else:
            shutil.copy2(source, destination / part)
    return destination


def edit(path: Path, old: str, new: str) -> None:
    """Replaces the one place of ``old`` in the file at ``path`` with ``new``."""
    text = path.read_text(encoding="utf-8")
    assert text.count(old) == 1, f"{old!r} is not in {path} once"
    path.write_text(text.replace(old, new), encoding="utf-8")
