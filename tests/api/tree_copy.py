"""A copy of the repository's checked-in tree in a temporary folder, for the checks in
scripts/ that must be seen failing on a tree that one edit has put out of step."""

import ast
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


def add_to_row(path: Path, maker: str, name: str, group: int | str, element: str) -> None:
    """Adds the source ``element`` at the end of one group of a row in the file at ``path``:
    the row is the one call of ``maker`` whose first argument is ``name``, the group its
    argument ``group`` (a position or a keyword). Found by the row's structure, so the edit
    holds whatever the row's layout; a group that is not a written tuple (a shared name) is
    replaced by a tuple of its items and ``element``."""
    source = path.read_bytes()
    rows = [
        node
        for node in ast.walk(ast.parse(source))
        if isinstance(node, ast.Call)
        and isinstance(node.func, ast.Name)
        and node.func.id == maker
        and node.args
        and isinstance(node.args[0], ast.Constant)
        and node.args[0].value == name
    ]
    assert len(rows) == 1, f"{maker}({name!r}, ...) is not in {path} once"
    row = rows[0]
    if isinstance(group, int):
        found = row.args[group]
    else:
        found = next(keyword.value for keyword in row.keywords if keyword.arg == group)
    # The tree's offsets count bytes within a line.
    starts = [0]
    for line in source.splitlines(keepends=True):
        starts.append(starts[-1] + len(line))
    start = starts[found.lineno - 1] + found.col_offset
    end = starts[found.end_lineno - 1] + found.end_col_offset
    added = element.encode("utf-8")
    if isinstance(found, ast.Tuple) and source[end - 1 : end] == b")":
        closed = found.elts and not source[: end - 1].rstrip().endswith(b",")
        edited = source[: end - 1] + (b", " if closed else b"") + added + b"," + source[end - 1 :]
    else:
        edited = source[:start] + b"(*" + source[start:end] + b", " + added + b")" + source[end:]
    path.write_bytes(edited)
