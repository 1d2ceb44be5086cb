"""The import graph of the Python package, read from its sources with ``ast``.

Every ``import`` and ``from ... import`` counts, at module level or inside a function: an
import deferred into a function still ties the two modules together. ``from package import
name`` points at the submodule when ``name`` is one, otherwise at the package. The compiled
extensions are modules of their own: an import of one points at it, not at the package
whose ``__init__`` the interpreter runs first (as it does for every submodule). What the
extensions look up by name in the package at run time is not read here. A module's lazy face
(``lazy_face``) imports the home of each name its tables list, as a deferred import.
"""

from __future__ import annotations

import ast
import re
import sys
from collections.abc import Iterator
from dataclasses import dataclass
from pathlib import Path

# The compiled extension modules of the package: they have no source file to read.
EXTENSIONS = ("pavix.pavixcore", "pavix._nativeformat")


@dataclass(frozen=True)
class Import:
    source: str  # the importing module
    target: str  # the imported module of the package
    line: int
    in_function: bool
    # The module the statement names, whose import the interpreter starts (and whose lock it
    # takes) before the packages above it: "" for a look-up of a table's name and for
    # pavix._importing's import from the top down.
    named: str = ""
    type_checking: bool = False  # inside ``if TYPE_CHECKING:``, never run
    served: bool = False  # the home of a name a lazy face serves, imported at its first use


def module_names(package_dir: Path) -> dict[str, Path]:
    """Every module of the package by dotted name (a package is named by its folder)."""
    root = package_dir.parent
    names: dict[str, Path] = {}
    for path in sorted(package_dir.rglob("*.py")):
        parts = list(path.relative_to(root).with_suffix("").parts)
        if parts[-1] == "__init__":
            parts.pop()
        names[".".join(parts)] = path
    return names


def _absolute(module: str | None, level: int, source: str, is_package: bool) -> str:
    if level == 0:
        return module or ""
    base = source.split(".")
    if not is_package:
        base.pop()
    base = base[: len(base) - (level - 1)]
    return ".".join(base + ([module] if module else []))


def _known(name: str, modules: dict[str, Path], extensions: tuple[str, ...]) -> str | None:
    """The longest prefix of ``name`` that is a module of the package or an extension."""
    parts = name.split(".")
    while parts:
        candidate = ".".join(parts)
        if candidate in modules or candidate in extensions:
            return candidate
        parts.pop()
    return None


class _Visitor(ast.NodeVisitor):
    def __init__(
        self, source: str, is_package: bool, modules: dict[str, Path], extensions: tuple[str, ...]
    ) -> None:
        self.source = source
        self.is_package = is_package
        self.modules = modules
        self.extensions = extensions
        self.depth = 0
        self.type_checking = 0
        self.found: list[Import] = []
        # Module names written in tables and assignments, and whether a name is computed.
        self.named: list[tuple[str, ast.Constant, bool]] = []
        self.computed_lookup = False
        # The texts of a table's values that name a module ("module:name", or "module"): the
        # homes of the names a lazy face serves.
        self.homes: list[tuple[str, ast.Constant]] = []
        self.lazy_face = False

    def _add(self, target: str | None, node: ast.stmt | ast.expr, named: str = "") -> None:
        if target is not None and target != self.source:
            self.found.append(
                Import(
                    self.source,
                    target,
                    node.lineno,
                    self.depth > 0,
                    named,
                    self.type_checking > 0,
                )
            )

    def _known(self, name: str) -> str | None:
        return _known(name, self.modules, self.extensions)

    def _function(self, node: ast.AST) -> None:
        self.depth += 1
        self.generic_visit(node)
        self.depth -= 1

    visit_FunctionDef = visit_AsyncFunctionDef = visit_Lambda = _function

    def visit_If(self, node: ast.If) -> None:
        if isinstance(node.test, ast.Name) and node.test.id == "TYPE_CHECKING":
            self.type_checking += 1
            for statement in node.body:
                self.visit(statement)
            self.type_checking -= 1
            for statement in node.orelse:
                self.visit(statement)
        else:
            self.generic_visit(node)

    def _looked_up(self, argument: ast.expr, node: ast.expr, top_down: bool = False) -> None:
        if isinstance(argument, ast.Constant) and isinstance(argument.value, str):
            self._add(self._known(argument.value), node, "" if top_down else argument.value)
        elif isinstance(argument, ast.JoinedStr):
            # A name filled in from a pattern (f"pavix._formats.{package}.writer"): every module
            # the pattern can name, each filled part one name of the dotted path.
            pattern = re.compile(
                "".join(
                    re.escape(part.value) if isinstance(part, ast.Constant) else r"[^.]+"
                    for part in argument.values
                )
            )
            for module in sorted(self.modules):
                if pattern.fullmatch(module):
                    self._add(module, node, "" if top_down else module)
        else:
            self.computed_lookup = True

    def visit_Call(self, node: ast.Call) -> None:
        function = node.func
        name = function.attr if isinstance(function, ast.Attribute) else getattr(function, "id", "")
        if name == "lazy_face":
            self.lazy_face = True
        if name in ("import_module", "__import__") and node.args:
            owner = function.value if isinstance(function, ast.Attribute) else None
            top_down = isinstance(owner, ast.Name) and owner.id == "_importing"
            self._looked_up(node.args[0], node, top_down)
        self.generic_visit(node)

    def visit_Subscript(self, node: ast.Subscript) -> None:
        # sys.modules[name]
        value = node.value
        if (
            isinstance(value, ast.Attribute)
            and value.attr == "modules"
            and isinstance(value.value, ast.Name)
            and value.value.id == "sys"
            # sys.modules[__name__] is the module itself: no import.
            and not (isinstance(node.slice, ast.Name) and node.slice.id == "__name__")
        ):
            self._looked_up(node.slice, node)
        self.generic_visit(node)

    def _name(self, node: ast.expr | None) -> None:
        if (
            isinstance(node, ast.Constant)
            and isinstance(node.value, str)
            and node.value in self.modules
        ):
            self.named.append((node.value, node, self.depth > 0))

    def visit_Assign(self, node: ast.Assign | ast.AnnAssign) -> None:
        self._name(node.value)
        self.generic_visit(node)

    visit_AnnAssign = visit_Assign

    def _table(self, node: ast.Dict | ast.List | ast.Tuple | ast.Set) -> None:
        items = [*node.keys, *node.values] if isinstance(node, ast.Dict) else node.elts
        for item in items:
            self._name(item)
        for value in node.values if isinstance(node, ast.Dict) else ():
            if isinstance(value, ast.Constant) and isinstance(value.value, str):
                home = self._known(value.value.partition(":")[0])
                if home is not None:
                    self.homes.append((home, value))
        self.generic_visit(node)

    visit_Dict = visit_List = visit_Tuple = visit_Set = _table

    def table_lookups(self) -> None:
        """With a computed look-up, every module named as a whole string may be looked up; a
        lazy face imports each home its tables name, at the name's first use."""
        if self.computed_lookup:
            for target, node, in_function in self.named:
                if target != self.source:
                    self.found.append(Import(self.source, target, node.lineno, in_function))
        if self.lazy_face:
            for target, node in self.homes:
                if target != self.source:
                    self.found.append(Import(self.source, target, node.lineno, True, served=True))

    def visit_Import(self, node: ast.Import) -> None:
        for alias in node.names:
            self._add(self._known(alias.name), node, alias.name)

    def visit_ImportFrom(self, node: ast.ImportFrom) -> None:
        base = _absolute(node.module, node.level, self.source, self.is_package)
        for alias in node.names:
            # The submodule when ``alias.name`` is one (or an extension), else the module.
            self._add(self._known(f"{base}.{alias.name}"), node, base)


def imports(package_dir: Path, extensions: tuple[str, ...] = EXTENSIONS) -> list[Import]:
    """Every import between two modules of the package (or one of its extensions)."""
    modules = module_names(package_dir)
    found: list[Import] = []
    for name, path in modules.items():
        visitor = _Visitor(name, path.name == "__init__.py", modules, extensions)
        visitor.visit(ast.parse(path.read_text(encoding="utf-8"), filename=str(path)))
        visitor.table_lookups()
        found.extend(visitor.found)
    return found


def circles(edges: list[Import]) -> list[frozenset[str]]:
    """The import circles: the strongly connected sets of two modules or more (Tarjan)."""
    graph: dict[str, set[str]] = {}
    for edge in edges:
        graph.setdefault(edge.source, set()).add(edge.target)
        graph.setdefault(edge.target, set())
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    found: list[frozenset[str]] = []

    def connect(start: str) -> None:
        # Iterative, so a long chain of imports cannot exhaust the interpreter's stack.
        work: list[tuple[str, Iterator[str]]] = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                members: set[str] = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.add(member)
                    if member == node:
                        break
                if len(members) > 1:
                    found.append(frozenset(members))

    for node in sorted(graph):
        if node not in index:
            connect(node)
    return found


# The map of rooms: folders of the package and of cpp/, and the arrows between them.

REPO = Path(__file__).resolve().parents[1]
PACKAGE = "pavix"
# The C++ include path of the build (cpp/*/CMakeLists.txt), searched after the including
# file's own folder.
INCLUDE_ROOTS = (
    "cpp/common/include",
    "cpp/common/src/py",
    "cpp/core/engine",
    "cpp/core",
    "cpp/nativeformat/format",
    "cpp/nativeformat",
    "cpp/units",
    "cpp/xml/include",
)
# The C++ rooms, each a list of folders; a file belongs to the first room holding it. The
# binding toolkit is a room of its own, so an engine that reached it would show an arrow.
CPP_ROOMS = (
    ("common/py/", ("cpp/common/include/pavix/py", "cpp/common/src/py")),
    ("common/", ("cpp/common",)),
    ("core/engine/", ("cpp/core/engine",)),
    ("core/bindings/", ("cpp/core/bindings",)),
    ("nativeformat/format/", ("cpp/nativeformat/format",)),
    ("nativeformat/extension/", ("cpp/nativeformat/extension",)),
    ("nativeformat/record_binding/", ("cpp/nativeformat/record_binding",)),
    ("units/", ("cpp/units",)),
    ("xml/", ("cpp/xml",)),
)
CPP_SUFFIXES = (".cpp", ".hpp", ".h")
_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def python_room(module: str, modules: dict[str, Path]) -> str:
    """The room of a module: the folder below the package root that holds it, or its own
    file at the root (the compiled extensions are rooms of their own)."""
    if module in EXTENSIONS:
        return module.rsplit(".", 1)[1] + " (C++)"
    parts = module.split(".")[1:]
    if not parts:
        return "__init__.py"
    is_folder = len(parts) > 1 or modules[module].name == "__init__.py"
    return parts[0] + ("/" if is_folder else ".py")


def python_arrows(package_dir: Path) -> tuple[set[str], set[tuple[str, str]]]:
    """The rooms of the package and the arrows between them (every import counts)."""
    modules = module_names(package_dir)
    rooms = {python_room(name, modules) for name in [*modules, *EXTENSIONS]}
    arrows = set()
    for edge in imports(package_dir):
        source = python_room(edge.source, modules)
        target = python_room(edge.target, modules)
        if source != target:
            arrows.add((source, target))
    return rooms, arrows


def _cpp_room(path: str) -> str | None:
    for room, folders in CPP_ROOMS:
        if any(path == folder or path.startswith(folder + "/") for folder in folders):
            return room
    return None


def cpp_arrows(repo: Path) -> tuple[set[str], set[tuple[str, str]]]:
    """The C++ rooms and the arrows between them: A -> B when a file of A includes one of B
    (resolved as the compiler does: the file's own folder, then the include path)."""
    sources = sorted(
        p for p in (repo / "cpp").rglob("*") if p.suffix in CPP_SUFFIXES and p.is_file()
    )
    rooms = {room for room, _ in CPP_ROOMS}
    arrows = set()
    for path in sources:
        source = _cpp_room(path.relative_to(repo).as_posix())
        if source is None:
            continue
        for written in _INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            found = next(
                (
                    candidate
                    for candidate in [path.parent / written]
                    + [repo / root / written for root in INCLUDE_ROOTS]
                    if candidate.is_file()
                ),
                None,
            )
            if found is None:
                continue
            target = _cpp_room(found.resolve().relative_to(repo.resolve()).as_posix())
            if target is not None and target != source:
                arrows.add((source, target))
    return rooms, arrows


def floors(rooms: set[str], arrows: set[tuple[str, str]]) -> tuple[dict[str, int], list]:
    """Each room's floor (1: it imports no room; else one above the highest room it imports,
    the rooms of one circle sharing a floor) and the circles of rooms."""
    edges = [Import(source, target, 0, False) for source, target in arrows]
    found = circles(edges)
    circle_of = {room: circle for circle in found for room in circle}
    floor: dict[str, int] = {}

    def settle(room: str, seen: frozenset[str]) -> int:
        if room in floor:
            return floor[room]
        group = circle_of.get(room, frozenset({room}))
        below = [
            target
            for source, target in arrows
            if source in group and target not in group and target not in seen
        ]
        height = 1 + max((settle(target, seen | group) for target in below), default=0)
        for member in group:
            floor[member] = height
        return height

    for room in sorted(rooms):
        settle(room, frozenset())
    return floor, found


# Lines of the picture wrap before this column.
PICTURE_WIDTH = 96


def _wrapped(head: str, words: list[str], indent: int) -> list[str]:
    lines = [head]
    for word in words:
        if len(lines[-1]) + 1 + len(word) > PICTURE_WIDTH and lines[-1].strip():
            lines.append(" " * indent + word)
        else:
            lines[-1] += " " + word
    return lines


def picture(title: str, rooms: set[str], arrows: set[tuple[str, str]]) -> list[str]:
    """The rooms floor by floor, the top one first, each with the rooms it imports: "->" the
    rooms below it, "<->" those of its own circle (rooms that import each other)."""
    floor, found = floors(rooms, arrows)
    circle_of = {room: circle for circle in found for room in circle}
    width = max(len(room) for room in rooms)
    lines = [title]
    for level in sorted(set(floor.values()), reverse=True):
        lines.append(f"-- floor {level} " + "-" * (PICTURE_WIDTH - 10 - len(str(level))))
        for room in sorted(r for r in rooms if floor[r] == level):
            targets = sorted(target for source, target in arrows if source == room)
            circle = circle_of.get(room, frozenset())
            words = []
            for mark, chosen in (
                ("->", [t for t in targets if t not in circle]),
                ("<->", [t for t in targets if t in circle]),
            ):
                if chosen:
                    words += [mark] + [f"{t}," for t in chosen[:-1]] + [chosen[-1]]
            head = f"  {room.ljust(width)}"
            lines += [line.rstrip() for line in _wrapped(head, words, len(head) + 4)]
    return lines


def rooms_picture(repo: Path = REPO) -> str:
    """The text map of ARCHITECTURE.md: the Python rooms, then the C++ rooms."""
    python = picture(
        "Python: src/pavix/ (a folder is one room, a module at the root another)",
        *python_arrows(repo / "src" / PACKAGE),
    )
    cpp = picture("C++: cpp/ (includes)", *cpp_arrows(repo))
    return "\n".join(python + [""] + cpp) + "\n"


# The line that stands above the drawn map in ARCHITECTURE.md, and the map's fences.
MAP_MARK = "<!-- drawn by: python scripts/import_graph.py --picture -->"
_DRAWN_MAP = re.compile(re.escape(MAP_MARK) + r"\n```text\n.*?```\n", re.S)


def redraw(document: str, drawn: str) -> str:
    """``document`` with the map below its mark replaced by ``drawn``."""
    if not _DRAWN_MAP.search(document):
        raise ValueError(f"no drawn map below {MAP_MARK!r}")
    return _DRAWN_MAP.sub(lambda _: f"{MAP_MARK}\n```text\n{drawn}```\n", document, count=1)


def main(arguments: list[str]) -> int:
    """``--picture`` prints the map; ``--write`` redraws it in ARCHITECTURE.md."""
    if arguments == ["--picture"]:
        sys.stdout.write(rooms_picture())
        return 0
    if arguments == ["--write"]:
        architecture = REPO / "ARCHITECTURE.md"
        text = architecture.read_text(encoding="utf-8")
        architecture.write_text(redraw(text, rooms_picture()), encoding="utf-8")
        return 0
    print("usage: python scripts/import_graph.py --picture | --write", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
