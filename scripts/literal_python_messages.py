"""The Python shell takes every message it raises from its error table (the rows of
``src/pavix/_reporting/rows.py``, read through ``pavix._reporting.table``):
``raise make_error(ErrorCode.name, arguments...)``. This check
fails on a ``raise`` whose exception is made from a text written in place (a string literal,
an f-string, or one of them joined with ``+``, ``%`` or ``.format()``, given to the class),
and on such a text given to a class named ``...Error`` or ``...Exception`` anywhere else (an
error built to be returned and raised later). A call handed a row (``ErrorCode.name``, or
``error_text(ErrorCode.name, ...)``) is made from the table: its other texts are slots.

    python scripts/literal_python_messages.py [PATH ...]   (src/pavix by default)

Prints each offending raise as ``file:line: text`` and exits 1 when there is one.
"""

from __future__ import annotations

import ast
import sys
from pathlib import Path

# The checks share how they walk the tree and report (source_check.py beside this file).
sys.path.insert(0, str(Path(__file__).resolve().parent))
from source_check import report  # noqa: E402
from source_check import source_files as _files_below  # noqa: E402

REPO = Path(__file__).resolve().parents[1]
PACKAGE = REPO / "src" / "pavix"
# The one module allowed to hold message texts.
TABLE = PACKAGE / "_reporting" / "rows.py"


def _is_text(node: ast.expr) -> bool:
    """Whether ``node`` is a text written in place, or made from one."""
    if isinstance(node, ast.Constant):
        return isinstance(node.value, str)
    if isinstance(node, ast.JoinedStr):
        return True
    if isinstance(node, ast.BinOp) and isinstance(node.op, (ast.Add, ast.Mod)):
        return _is_text(node.left) or _is_text(node.right)
    if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute):
        return node.func.attr == "format" and _is_text(node.func.value)
    return False


def _called_name(call: ast.Call) -> str:
    func = call.func
    return func.id if isinstance(func, ast.Name) else getattr(func, "attr", "")


def _from_the_table(call: ast.Call) -> bool:
    """Whether ``call`` is made from a row: ``make_error`` itself, or a call handed a row
    (``ErrorCode.name``) or a row's text (``error_text(...)``), whose other texts are slots."""
    if _called_name(call) == "make_error":
        return True
    for argument in [*call.args, *(k.value for k in call.keywords)]:
        if _is_row(argument):
            return True
        if isinstance(argument, ast.Call) and _called_name(argument) == "error_text":
            return bool(argument.args) and _is_row(argument.args[0])
    return False


def _is_row(node: ast.expr) -> bool:
    return isinstance(node, ast.Attribute) and getattr(node.value, "id", "") == "ErrorCode"


def _makes_error(node: ast.AST) -> ast.Call | None:
    """The call making an exception at ``node``: the one raised, or an error class called."""
    if isinstance(node, ast.Raise) and isinstance(node.exc, ast.Call):
        return node.exc
    if isinstance(node, ast.Call) and _called_name(node).endswith(("Error", "Exception")):
        return node
    return None


def offences(path: Path) -> list[tuple[int, str]]:
    """(line number, statement) of each error that writes its message in place."""
    source = path.read_text(encoding="utf-8")
    found = {}
    for node in ast.walk(ast.parse(source, filename=str(path))):
        call = _makes_error(node)
        if call is None or _from_the_table(call):
            continue  # a row of the table; its arguments are the slots
        if any(_is_text(a) for a in [*call.args, *(k.value for k in call.keywords)]):
            statement = ast.get_source_segment(source, node) or ""
            found.setdefault(call.lineno, " ".join(statement.split()))
    return sorted(found.items())


def source_files(paths: list[Path]) -> list[Path]:
    return [f for f in _files_below(paths, (".py",)) if f.resolve() != TABLE]


def main(arguments: list[str]) -> int:
    paths = [Path(a) for a in arguments] or [PACKAGE]
    return report(
        source_files(paths),
        offences,
        "messages are rows of the error table: raise make_error(ErrorCode.name, arguments...)",
    )


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
