"""Counts of the rules written more than once, to compare a change against its base.

Run from anywhere: ``python scripts/house_counts.py [CHECKOUT]`` (this checkout by default).
It reads the sources only (no build), prints one ``name: value`` line per count, and exits 0.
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
KMAX_DEFINITION = re.compile(r"\bconstexpr\b[^;=]*\bkMax\w*\s*[={]")


def _public_modules() -> dict[str, Path]:
    return {
        name: path
        for name, path in import_graph.module_names(PACKAGE).items()
        if not any(part.startswith("_") for part in name.split("."))
    }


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

    edges = import_graph.imports(PACKAGE)
    in_function = [edge for edge in edges if edge.in_function]
    counts["function-level imports"] = len(in_function)
    counts["files with function-level imports"] = len({edge.source for edge in in_function})
    found = sorted(import_graph.circles(edges), key=len, reverse=True)
    counts["import circles"] = len(found)
    counts["modules in the largest circle"] = len(found[0]) if found else 0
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
    for name, value in {**python_counts(), **cpp_counts()}.items():
        print(f"{name}: {value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
