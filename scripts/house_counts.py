"""Counts of the rules written more than once, to compare a change against its base.

Run from anywhere: ``python scripts/house_counts.py [CHECKOUT]`` (this checkout by default).
It reads the sources only (no build), prints one ``name: value`` line per count, and exits 0.
The definitions of each operation and the generated lines are scripts/operation_defs.py's
(``python scripts/operation_defs.py CHECKOUT`` lists them by operation).
"""

from __future__ import annotations

import ast
import re
import sys
from collections import Counter, defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import error_route  # noqa: E402
import import_graph  # noqa: E402
import operation_defs  # noqa: E402

REPO = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
PACKAGE = REPO / "src" / "pavix"
CPP = REPO / "cpp"

# The switches of the projection options record, and the export switch that rides with them.
PROJECTION_KEYWORDS = (
    "include_tags",
    "tag_syntax",
    "unsupported_tags",
    "runtime_placeholders",
    "inline_placeholders",
    "placeholder_syntaxes",
    "resolve_placeholders",
)
BINDING_FOLDERS = (
    "core/bindings",
    "nativeformat/extension",
    "nativeformat/unit_bridge",  # the name of nativeformat/record_binding before
    "nativeformat/record_binding",
)
RAISING_PYERR = error_route.RAISING_PYERR
NB_THROW = error_route.NB_THROW
# The private homes whose modules the public paths re-export: the format packages and the
# ground below the document model.
REEXPORTED_HOMES = ("pavix._formats.", "pavix._output.", "pavix._types.")
KMAX_DEFINITION = re.compile(r"\bconstexpr\b[^;=]*\bkMax\w*\s*[={]")


def _public_modules() -> dict[str, Path]:
    """The public modules, and the modules whose code a public module re-exports: a public
    path that only re-exports a private home's module counts where the code is written."""
    modules = import_graph.module_names(PACKAGE)
    public = {
        name: path
        for name, path in modules.items()
        if not any(part.startswith("_") for part in name.split("."))
    }
    reexported = {
        edge.target
        for edge in import_graph.imports(PACKAGE)
        if edge.source in public
        and not edge.in_function
        and edge.target.startswith(REEXPORTED_HOMES)
    }
    return public | {name: modules[name] for name in sorted(reexported)}


def _parameters(node: ast.FunctionDef | ast.AsyncFunctionDef) -> list[str]:
    arguments = node.args
    names = [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]
    return [name for name in names if name not in ("self", "cls")]


def _public_functions() -> list[tuple[str, str, ast.FunctionDef | ast.AsyncFunctionDef]]:
    """(module, scope, function) for every public function and public method."""
    found = []
    for module, path in _public_modules().items():
        tree = ast.parse(path.read_text(encoding="utf-8"))
        scopes: list[tuple[str, list[ast.stmt]]] = [("", tree.body)]
        scopes += [
            (node.name, node.body)
            for node in tree.body
            if isinstance(node, ast.ClassDef) and not node.name.startswith("_")
        ]
        for scope, body in scopes:
            for node in body:
                if isinstance(node, ast.FunctionDef | ast.AsyncFunctionDef):
                    if not node.name.startswith("_"):
                        found.append((module, scope, node))
    return found


def python_counts() -> dict[str, object]:
    functions = _public_functions()
    counts: dict[str, object] = {}
    per_keyword: Counter[str] = Counter()
    redeclaring = 0
    for _, _, node in functions:
        taken = [name for name in _parameters(node) if name in PROJECTION_KEYWORDS]
        per_keyword.update(taken)
        redeclaring += bool(taken)
    counts["public functions"] = len(functions)
    counts["public functions re-declaring projection keywords"] = redeclaring
    counts["projection keyword re-declarations"] = sum(per_keyword.values())
    counts["resolve_placeholders re-declarations"] = per_keyword["resolve_placeholders"]

    lists: defaultdict[tuple[str, ...], int] = defaultdict(int)
    long_functions = 0
    for _, _, node in functions:
        parameters = tuple(_parameters(node))
        if len(parameters) >= 4:
            long_functions += 1
            lists[parameters] += 1
    shared = {parameters: n for parameters, n in lists.items() if n > 1}
    counts["public functions with 4+ parameters"] = long_functions
    counts["... repeating another's parameter list"] = sum(shared.values())
    counts["... distinct repeated parameter lists"] = len(shared)

    by_scope: dict[tuple[str, str], dict[str, ast.FunctionDef | ast.AsyncFunctionDef]] = {}
    for module, scope, node in functions:
        by_scope.setdefault((module, scope), {})[node.name] = node
    pairs = relisted = 0
    for named in by_scope.values():
        for name, node in named.items():
            twin = named.get(f"{name}_async")
            if twin is not None:
                pairs += 1
                relisted += len(set(_parameters(node)) & set(_parameters(twin)))
    counts["blocking/async twin pairs"] = pairs
    counts["parameters re-listed by twins"] = relisted

    counts["function-level imports without a reason"] = len(unexplained_imports(PACKAGE))
    edges = import_graph.imports(PACKAGE)
    # A lazy face's table names where each served name lives: an entry, not an import written.
    in_function = [edge for edge in edges if edge.in_function and not edge.served]
    counts["function-level imports"] = len(in_function)
    counts["files with function-level imports"] = len({edge.source for edge in in_function})
    found = sorted(import_graph.circles(edges), key=len, reverse=True)
    counts["import circles"] = len(found)
    counts["modules in the largest circle"] = len(found[0]) if found else 0
    counts.update(binding_counts(PACKAGE))
    return counts


def binding_counts(package: Path) -> dict[str, int]:
    """The ways a public name is bound: a generated ``PublicFunction`` assignment, a module's
    lazy face (``lazy_face``), and each module ``__getattr__`` written by hand, its own way."""
    assigned = faces = by_hand = 0
    for path in sorted(package.rglob("*.py")):
        for node in ast.parse(path.read_text(encoding="utf-8")).body:
            if isinstance(node, ast.FunctionDef) and node.name == "__getattr__":
                by_hand += 1
            elif isinstance(node, ast.Assign) and isinstance(node.value, ast.Call):
                called = node.value.func
                name = (
                    called.attr if isinstance(called, ast.Attribute) else getattr(called, "id", "")
                )
                assigned += name == "PublicFunction" or (
                    name == "of" and getattr(called.value, "id", "") == "PublicFunction"
                )
                faces += name == "lazy_face"
    return {
        "ways a public name is bound": (assigned > 0) + (faces > 0) + by_hand,
        "module __getattr__ written by hand": by_hand,
        "modules with a lazy face": faces,
    }


# The hand-written ways of checking an argument, outside the blocks the generator writes:
# the native record checks (``expect`` and its siblings), the modules' own helpers, and the
# refusals of values. Each pattern's group is the name called.
CHECK_CALLS = {
    "expect": re.compile(r"(?<![\w.])(?:_records\.)?(expect(?:_\w+)?)\("),
    "_expect/_check*": re.compile(r"(?<![\w.])(?:\w+\.)?((?:_expect|_check)\w*)\("),
    "refuse*": re.compile(r"(?<![\w.])(?:\w+\.)?(_?refuse\w*)\("),
}
MADE_START = "# Made from the rows by scripts/generate_operations.py"
MADE_END = "# End of the functions made from the rows."


def _made_lines(lines: list[str]) -> set[int]:
    """The numbers (from 1) of the lines inside blocks of made functions."""
    made, inside = set(), False
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if stripped.startswith(MADE_START) or stripped == MADE_END:
            inside = stripped != MADE_END
        elif inside:
            made.add(number)
    return made


def _runs_of_imports(tree: ast.Module) -> list[tuple[list[ast.stmt], list[ast.stmt]]]:
    """The runs of consecutive import statements inside functions, each with the statements
    holding it, the innermost first, up to its function (a ``TYPE_CHECKING`` block never runs
    and is left out)."""
    found: list[tuple[list[ast.stmt], list[ast.stmt]]] = []

    def walk(node: ast.AST, holders: list[ast.stmt], in_function: bool) -> None:
        if isinstance(node, ast.If) and getattr(node.test, "id", None) == "TYPE_CHECKING":
            fields: tuple[str, ...] = ("orelse",)
        else:
            fields = ("body", "orelse", "finalbody", "handlers", "cases")
        if isinstance(node, ast.FunctionDef | ast.AsyncFunctionDef):
            holders, in_function = [node], True
        elif isinstance(node, ast.stmt | ast.excepthandler | ast.match_case) and in_function:
            holders = [node, *holders]
        elif isinstance(node, ast.ClassDef):
            holders, in_function = [], False
        for field in fields:
            children = getattr(node, field, None) or []
            run: list[ast.stmt] = []
            for child in [*children, None]:
                if isinstance(child, ast.Import | ast.ImportFrom):
                    run.append(child)
                    continue
                if run and in_function:
                    found.append((run, holders))
                run = []
                if child is not None:
                    walk(child, holders, in_function)

    walk(tree, [], False)
    return found


def _commented_above(lines: list[str], node: ast.AST) -> bool:
    """Whether the line above ``node`` (above its decorators) is a comment."""
    # A ``case`` of a ``match`` starts at its pattern.
    start = node.pattern.lineno if isinstance(node, ast.match_case) else node.lineno
    first = min([start, *(d.lineno for d in getattr(node, "decorator_list", []))])
    return first > 1 and lines[first - 2].strip().startswith("#")


def unexplained_imports(package: Path) -> list[tuple[Path, int]]:
    """The function-level imports of the hand-written code (outside the blocks of made
    functions) that give no reason: no comment on the statement's lines, nor on the line
    above its run of imports or above a statement holding it, up to its function (a comment
    above a lookup's ``if`` or opening the function speaks for its branches). A reason says
    why the import waits for the call (a module only a call may load, a circle it breaks, an
    optional dependency)."""
    found = []
    for path in sorted(package.rglob("*.py")):
        text = path.read_text(encoding="utf-8")
        lines = text.splitlines()
        made = _made_lines(lines)
        for run, holders in _runs_of_imports(ast.parse(text)):
            if run[0].lineno in made:
                continue
            on_its_lines = any(
                "#" in lines[number - 1]
                for item in run
                for number in range(item.lineno, item.end_lineno + 1)
            )
            if not on_its_lines and not any(_commented_above(lines, n) for n in [run[0], *holders]):
                found += [(path, item.lineno) for item in run]
    return found


def _hand_written_lines(text: str) -> list[str]:
    """The code lines of ``text`` outside its blocks of made functions, without comments and
    definitions."""
    lines, made = [], False
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith(MADE_START) or stripped == MADE_END:
            made = stripped != MADE_END
            continue
        if not made and not stripped.startswith(("#", "def ", "async def ")):
            lines.append(line)
    return lines


def _functions_of(path: Path) -> set[str]:
    """The names of the functions ``path`` defines at its top level."""
    tree = ast.parse(path.read_text(encoding="utf-8"))
    return {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}


def _row_checks(value: object) -> list[object]:
    """The check of every parameter in the rows below ``value`` (a row table of
    ``pavix._operations``)."""
    if isinstance(value, tuple) and len(value) == 4 and isinstance(value[0], str):
        return [value[3]]
    if isinstance(value, dict):
        value = tuple(value.values())
    if isinstance(value, tuple | list):
        return [check for item in value for check in _row_checks(item)]
    return []


def check_counts() -> dict[str, object]:
    """How the arguments are checked: parameters of the rows whose check is "ANY", the
    hand-written check calls by kind, the imports of names a public path only re-exports made
    by the format packages, and the lines of the unchecked writers."""
    import importlib.util

    spec = importlib.util.spec_from_file_location("_rows", PACKAGE / "_operations.py")
    rows = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(rows)
    tables = [getattr(rows, name) for name in dir(rows) if name.isupper()]
    counts: dict[str, object] = {
        '"ANY" checks in the rows (tables sharing a group count it again)': sum(
            check == "ANY" for table in tables for check in _row_checks(table)
        )
    }
    # The rows' own check columns (``refused_as``) are no hand-written check, nor are the
    # functions of ``_checking`` that make the row checkers from them, wherever they are called.
    texts = [
        path.read_text(encoding="utf-8")
        for path in sorted(PACKAGE.rglob("*.py"))
        if path != PACKAGE / "_operations.py"
    ]
    row_checker = _functions_of(PACKAGE / "_checking.py")
    for kind, pattern in CHECK_CALLS.items():
        counts[f"hand-written check calls: {kind}"] = sum(
            name not in row_checker
            for text in texts
            for line in _hand_written_lines(text)
            for name in pattern.findall(line)
        )
    public = _public_modules()
    modules = import_graph.module_names(PACKAGE)
    reexported = 0
    for path in sorted((PACKAGE / "_formats").rglob("*.py")):
        for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
            if (
                isinstance(node, ast.ImportFrom)
                and node.module in public
                and not any(part.startswith("_") for part in node.module.split("."))
            ):
                held = ast.parse(public[node.module].read_text(encoding="utf-8"))
                imported = {
                    alias.asname or alias.name
                    for statement in held.body
                    if isinstance(statement, ast.ImportFrom)
                    for alias in statement.names
                }
                reexported += sum(
                    alias.name in imported and f"{node.module}.{alias.name}" not in modules
                    for alias in node.names
                )
    counts["names _formats imports through a public path"] = reexported
    unchecked = PACKAGE / "_writing" / "unchecked.py"
    counts["lines of _writing/unchecked.py"] = (
        len(unchecked.read_text(encoding="utf-8").splitlines()) if unchecked.exists() else 0
    )
    # The memory's handle, and the modules of db/ in no room of their own.
    handle = PACKAGE / "db" / "operations.py"
    counts["lines of db/operations.py"] = (
        len(handle.read_text(encoding="utf-8").splitlines()) if handle.exists() else 0
    )
    counts["modules at db/'s root"] = sum(
        path.name != "__init__.py" for path in (PACKAGE / "db").glob("*.py")
    )
    return counts


def _cpp_files(folder: Path) -> list[Path]:
    return sorted(p for p in folder.rglob("*") if p.suffix in (".cpp", ".hpp", ".h"))


def cpp_counts() -> dict[str, object]:
    counts: dict[str, object] = {}
    binding_files = [p for folder in BINDING_FOLDERS for p in _cpp_files(CPP / folder)]
    binding_files += _cpp_files(REPO / "cpp" / "common" / "src" / "py")
    binding_files += _cpp_files(REPO / "cpp" / "common" / "include" / "pavix" / "py")
    texts = {path: path.read_text(encoding="utf-8") for path in _cpp_files(CPP)}
    counts["raw PyErr_* raising calls (binding code)"] = sum(
        len(RAISING_PYERR.findall(texts[p])) for p in binding_files
    )
    counts["throw nb::*_error (binding code)"] = sum(
        len(NB_THROW.findall(texts[p])) for p in binding_files
    )
    counts["kMax limits outside limits.hpp"] = sum(
        len(KMAX_DEFINITION.findall(text))
        for path, text in texts.items()
        if path.name != "limits.hpp"
    )
    counts["XLIFF 1.2 state tables"] = sum(
        '"needs-review-translation"' in text for text in texts.values()
    )
    counts["ZIP entry cap written (C++)"] = sum(
        len(re.findall(r"\w*[Ee]ntries\w*\s*=\s*100'?000\b", text)) for text in texts.values()
    )
    python_caps = sum(
        len(
            re.findall(r"^_?\w*ZIP\w*ENTRIES\s*=\s*100_?000\b", p.read_text(encoding="utf-8"), re.M)
        )
        for p in PACKAGE.rglob("*.py")
    )
    counts["ZIP entry cap written (Python)"] = python_caps
    counts["core binding lookups of pavix.placeholders"] = sum(
        text.count('"pavix.placeholders", "CanonicalPlaceholderText"')
        + len(re.findall(r'"pavix\.placeholders",\s*\n\s*"CanonicalPlaceholderText"', text))
        for path, text in texts.items()
        if "core/bindings" in path.as_posix()
    )
    registered = {
        match
        for path, text in texts.items()
        if "core/bindings" in path.as_posix()
        for match in re.findall(r"^PAVIX_BINDINGS\((\w+)\)", text, re.M)
    }
    module = texts.get(CPP / "core" / "bindings" / "module.cpp", "")
    counts["core bindings not listed by its module.cpp"] = sum(
        f'"{name}"' not in module for name in registered
    )
    counts["folder nativeformat/unit_bridge"] = int((CPP / "nativeformat" / "unit_bridge").exists())
    return counts


def main() -> int:
    counts = {**python_counts(), **operation_defs.counts(PACKAGE), **check_counts()}
    for name, value in {**counts, **cpp_counts()}.items():
        print(f"{name}: {value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
