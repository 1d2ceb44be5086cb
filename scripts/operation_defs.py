"""How many times each public writing, reading and target operation is defined, and how much of the
package the generator writes: read from the sources (no build), for scripts/house_counts.py.

An operation is one row of ``pavix._operations`` in one form: a writer's exporter
(``export_po``: its blocking and its awaitable form), a regeneration (``regen_po``), a
reading form (``import_po``, ``stream_po``, ``import_po_async``) and an operation with several
target languages (``import_po_targets``, also ``parse.po_targets``). A definition of it is any
``def`` of the package, at module level or in a class, whose name is one the operation goes by
(its row's name, its exporter's, ``regen_``/``import_``/``stream_`` and ``_async`` set aside)
and whose parameters are the operation's, in order (a method's without ``self`` and, when the
method is bound to the document, without ``document``). A name that only binds another
name's function (a re-export, a class attribute, a module's ``__getattr__``) is no
definition.
"""

from __future__ import annotations

import ast
import importlib.util
from collections import Counter
from pathlib import Path

MADE_START = "# Made from the rows by scripts/generate_operations.py"
MADE_END = "# End of the functions made from the rows."
_PREFIXES = ("export_", "regen_", "import_", "stream_")


def load_rows(package: Path):
    """``pavix._operations`` of the tree at ``package``, loaded by path (it imports nothing)."""
    spec = importlib.util.spec_from_file_location("_rows_of_tree", package / "_operations.py")
    rows = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(rows)
    return rows


def _bare(name: str) -> str:
    for prefix in _PREFIXES:
        name = name.removeprefix(prefix)
    return name.removesuffix("_async")


def _names(*groups) -> tuple[str, ...]:
    return tuple(parameter[0] for group in groups for parameter in group)


def writing_operations(rows) -> dict[str, tuple[set[str], tuple[str, ...]]]:
    """Each writing operation by its name: the names it goes by and its parameters."""
    table = getattr(rows, "WRITERS", ()) + getattr(rows, "NAMESPACE_WRITERS", ())
    table += getattr(rows, "FROM_JSON", ())
    operations: dict[str, tuple[set[str], tuple[str, ...]]] = {}
    for row in table:
        names, _ = operations.setdefault(
            row["exporter"], ({_bare(row["exporter"])}, _names(row["parameters"], row["options"]))
        )
        names.add(row["name"])
    aliases = {}
    for alias, target, *_ in getattr(rows, "REGENERATOR_ALIASES", ()):
        aliases.setdefault(target, set()).add(alias)
    for row in getattr(rows, "REGENERATORS", ()):
        operations["regen_" + row["name"]] = (
            {row["name"], *aliases.get(row["name"], ())},
            _names(row["parameters"], row["options"]),
        )
    return operations


def reading_forms(rows) -> dict[tuple[str, str], tuple[set[str], tuple[str, ...]]]:
    """Each form of each reading row by (row name, form): the names it goes by and its
    parameters."""
    forms = {}
    for row in getattr(rows, "READERS", ()):
        for form in row["forms"]:
            keywords = rows.form_keywords(row, form)
            forms[row["name"], form] = ({row["name"]}, _names(row["parameters"], keywords))
    return forms


def target_operations(rows) -> dict[str, tuple[set[str], tuple[str, ...]]]:
    """Each operation with several target languages (``import_po_targets``) by its name: the
    names it goes by and its parameters."""
    return {
        row["name"]: ({_bare(row["name"])}, _names(row["parameters"], row["keywords"]))
        for row in getattr(rows, "TARGET_OPERATIONS", ())
    }


def _reading_form(module: str, scope: str, node) -> str:
    if _awaitable(module, scope, node):
        return "async"
    if node.name.startswith("stream_") or module.split(".")[:2] == ["pavix", "stream"]:
        return "stream"
    return "import"


def _awaitable(module: str, scope: str, node) -> bool:
    decorators = [ast.unparse(decorator) for decorator in node.decorator_list]
    return (
        isinstance(node, ast.AsyncFunctionDef)
        or node.name.endswith("_async")
        or scope == "async_"
        or module.endswith(".async_")
        or any("coroutine" in decorator for decorator in decorators)
    )


def _definitions(package: Path):
    """(module, class or "", function node) of every def at module level or in a class."""
    root = package.parent
    for path in sorted(package.rglob("*.py")):
        parts = list(path.relative_to(root).with_suffix("").parts)
        if parts[-1] == "__init__":
            parts.pop()
        module = ".".join(parts)
        tree = ast.parse(path.read_text(encoding="utf-8"))
        scopes = [("", tree.body)]
        scopes += [(node.name, node.body) for node in tree.body if isinstance(node, ast.ClassDef)]
        for scope, body in scopes:
            for node in body:
                if isinstance(node, ast.FunctionDef | ast.AsyncFunctionDef):
                    yield module, scope, node


def _parameters(node) -> tuple[str, ...]:
    arguments = node.args
    names = [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]
    return tuple(name for name in names if name not in ("self", "cls"))


def _defines(node, scope: str, names: set[str], parameters: tuple[str, ...]) -> bool:
    if _bare(node.name) not in names and node.name not in names:
        return False
    given = _parameters(node)
    return given == parameters or (bool(scope) and given == parameters[1:])


def definitions(package: Path) -> dict[str, Counter[str]]:
    """The definitions of each writing operation (both its forms), of each reading row (its
    import, stream and asynchronous import together) and of each target operation, by kind
    ("writing", "reading", "target") and operation; "reading forms" holds the reading ones by
    form ("po import")."""
    rows = load_rows(package)
    found = {
        "writing": Counter(),
        "reading": Counter(),
        "reading forms": Counter(),
        "target": Counter(),
    }
    writing, reading = writing_operations(rows), reading_forms(rows)
    targets = target_operations(rows)
    for operation in writing:
        found["writing"][operation] = 0
    for operation in targets:
        found["target"][operation] = 0
    for name, form in reading:
        found["reading"][name] = found["reading forms"][f"{name} {form}"] = 0
    for module, scope, node in _definitions(package):
        for operation, (names, parameters) in writing.items():
            if _defines(node, scope, names, parameters):
                found["writing"][operation] += 1
        for operation, (names, parameters) in targets.items():
            if _defines(node, scope, names, parameters):
                found["target"][operation] += 1
        form = _reading_form(module, scope, node)
        for (name, of_form), (names, parameters) in reading.items():
            if of_form == form and _defines(node, scope, names, parameters):
                found["reading"][name] += 1
                found["reading forms"][f"{name} {form}"] += 1
    return found


def made_lines(package: Path) -> tuple[int, int, int]:
    """(lines of the generator's blocks, their marks included; files holding one; lines of
    every module of the package)."""
    made = holding = total = 0
    for path in sorted(package.rglob("*.py")):
        lines = path.read_text(encoding="utf-8").splitlines()
        total += len(lines)
        inside, count = False, 0
        for line in lines:
            stripped = line.strip()
            if stripped.startswith(MADE_START):
                inside = True
            if inside:
                count += 1
            if stripped == MADE_END:
                inside = False
        made += count
        holding += count > 0
    return made, holding, total


def counts(package: Path) -> dict[str, object]:
    found = definitions(package)
    result: dict[str, object] = {}
    for kind in ("writing", "reading", "reading forms", "target"):
        per_operation = found[kind]
        if per_operation:
            shown = "reading form" if kind == "reading forms" else f"{kind} operation"
            result[f"defs per {shown} (most)"] = max(per_operation.values())
            result[f"defs per {shown} (fewest)"] = min(per_operation.values())
            if kind != "reading forms":
                result[f"defs of the {kind} operations"] = sum(per_operation.values())
    made, holding, total = made_lines(package)
    result["generated lines"] = made
    result["files holding generated lines"] = holding
    result["generated share of src/ (%)"] = round(100 * made / total) if total else 0
    return result


def table(package: Path) -> str:
    """Each operation with its number of definitions, for a closer look."""
    found = definitions(package)
    return "\n".join(
        f"{kind} {operation}: {number}"
        for kind, per_operation in found.items()
        for operation, number in sorted(per_operation.items())
    )


if __name__ == "__main__":
    import sys

    print(table(Path(sys.argv[1]) / "src" / "pavix"))
