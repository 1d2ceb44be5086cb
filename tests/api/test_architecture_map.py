"""The map of rooms in ARCHITECTURE.md is what scripts/import_graph.py draws of the tree as it
stands, and the drawing follows the imports and includes it reads."""

from __future__ import annotations

import ast
import fnmatch
import importlib.util
import re
import shutil
import sys
from pathlib import Path

import pytest

_REPO = Path(__file__).resolve().parents[2]


def _load_import_graph():
    spec = importlib.util.spec_from_file_location(
        "_pavix_import_graph_map", _REPO / "scripts" / "import_graph.py"
    )
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module  # dataclasses look their module up while being built
    spec.loader.exec_module(module)
    return module


import_graph = _load_import_graph()


def _embedded(text: str) -> str:
    found = re.search(re.escape(import_graph.MAP_MARK) + r"\n```text\n(.*?)```\n", text, re.S)
    assert found, "ARCHITECTURE.md holds no drawn map"
    return found.group(1)


def test_the_map_in_architecture_is_the_tree_as_it_stands():
    drawn = import_graph.rooms_picture(_REPO)
    written = _embedded((_REPO / "ARCHITECTURE.md").read_text(encoding="utf-8"))
    assert written == drawn, "run: python scripts/import_graph.py --write"


def test_redrawing_replaces_the_map_below_the_mark_and_nothing_else():
    document = f"# Title\n\n{import_graph.MAP_MARK}\n```text\nold map\n```\n\n```text\nkept\n```\n"
    redrawn = import_graph.redraw(document, "new map\n")
    assert redrawn == document.replace("old map", "new map")
    assert _embedded(redrawn) == "new map\n"
    with pytest.raises(ValueError, match="no drawn map"):
        import_graph.redraw("# Title\n", "new map\n")


def _tree(tmp_path: Path) -> Path:
    """A copy of the sources the map is drawn from."""
    shutil.copytree(_REPO / "src", tmp_path / "src")
    shutil.copytree(_REPO / "cpp", tmp_path / "cpp")
    return tmp_path


def _line_of(picture: str, room: str) -> str:
    """The line of `room` with its continuation lines joined."""
    lines = picture.splitlines()
    at = next(i for i, line in enumerate(lines) if f"{line} ".startswith(f"  {room} "))
    joined = lines[at]
    for line in lines[at + 1 :]:
        if not line.startswith("    ") or not line.strip():
            break
        joined += " " + line.strip()
    return " ".join(joined.split())


@pytest.mark.parametrize(
    ("path", "added", "room", "arrow"),
    [
        pytest.param(
            "src/pavix/_closing.py",
            "\ndef _late():\n    from pavix._coroutines import own_loop  # noqa: F401\n",
            "_closing.py",
            "-> _coroutines/",
            id="python-import-inside-a-function",
        ),
        pytest.param(
            "cpp/xml/src/markup.cpp",
            '\n#include "pavix/py/pyref.hpp"\n',
            "xml/",
            "common/py/",
            id="cpp-include-through-the-include-path",
        ),
        pytest.param(
            "cpp/units/tmx/unit.cpp",
            '\n#include "placeholder/limits.hpp"\n',
            "units/",
            "nativeformat/format/",
            id="cpp-include-of-another-library",
        ),
    ],
)
def test_a_new_import_draws_a_new_arrow(tmp_path, path, added, room, arrow):
    tree = _tree(tmp_path)
    before = _line_of(import_graph.rooms_picture(tree), room)
    assert arrow not in before
    with (tree / path).open("a", encoding="utf-8") as file:
        file.write(added)
    assert arrow in _line_of(import_graph.rooms_picture(tree), room)


def test_rooms_that_import_each_other_share_a_floor_and_a_two_way_arrow():
    rooms = {"a/", "b/", "c/"}
    lines = import_graph.picture("t", rooms, {("a/", "b/"), ("b/", "a/"), ("b/", "c/")})
    assert lines == [
        "t",
        "-- floor 2 " + "-" * 85,
        "  a/ <-> b/",
        "  b/ -> c/ <-> a/",
        "-- floor 1 " + "-" * 85,
        "  c/",
    ]


def test_a_long_list_of_arrows_wraps_under_its_room():
    targets = {f"room_{n:02}/" for n in range(20)}
    lines = import_graph.picture("t", targets | {"top/"}, {("top/", t) for t in targets})
    mine = [line for line in lines if line.startswith("  top/") or line.startswith("      ")]
    assert len(mine) > 1
    assert all(len(line) <= import_graph.PICTURE_WIDTH for line in lines)
    assert " ".join(" ".join(mine).split()).endswith("room_19/")


# The folders whose files the map and the toolkit's README name, each path written from any
# folder inside them (`tabular/rows_bind.cpp` stands for cpp/core/bindings/tabular/rows_bind.cpp).
_NAMED_FOLDERS = ("src", "cpp", "tests", "scripts", "bench", "fuzz")
_NAMED_PATH = re.compile(r"[\w.*<>-]+(?:/[\w.*<>-]*)+|[\w*-]+\.(?:py|hpp|cpp|sh|json|md)")


def _named_paths(text: str) -> list[str]:
    """The file and folder paths written in backquotes outside the drawn map."""
    text = re.sub(re.escape(import_graph.MAP_MARK) + r"\n```text\n.*?```\n", "", text, flags=re.S)
    return [
        path
        for quoted in re.findall(r"`([^`\n]+)`", text)
        for path in _NAMED_PATH.findall(quoted)
        if "<" not in path  # a pattern such as `tests/parsers/<format>`
    ]


def _tree_paths(repo: Path) -> list[str]:
    """Every file and folder of the named folders, and the files at the root."""
    found = [path.name for path in repo.iterdir() if path.is_file()] + list(_NAMED_FOLDERS)
    for folder in _NAMED_FOLDERS:
        found += [path.relative_to(repo).as_posix() for path in (repo / folder).rglob("*")]
    return found


def _missing(repo: Path, named: list[str]) -> list[str]:
    """The named paths that are no room of the drawing, no file or folder of the tree, nor the
    end of one."""
    tree = _tree_paths(repo)
    rooms = import_graph.cpp_arrows(repo)[0]
    return [
        path
        for path in named
        if path not in rooms
        and not any(fnmatch.fnmatch(f"/{entry}", f"*/{path.rstrip('/')}") for entry in tree)
    ]


@pytest.mark.parametrize("document", ["ARCHITECTURE.md", "cpp/common/include/pavix/py/README.md"])
def test_every_path_the_map_names_is_in_the_tree(document):
    named = _named_paths((_REPO / document).read_text(encoding="utf-8"))
    assert named, "no path found: the pattern no longer reads the document"
    assert _missing(_REPO, named) == []


def test_a_path_that_is_not_in_the_tree_is_found(tmp_path):
    (tmp_path / "cpp" / "xml" / "src").mkdir(parents=True)
    (tmp_path / "cpp" / "xml" / "src" / "markup.cpp").write_text("")
    named = _named_paths("`xml/src/markup.cpp`, `xml/`, `gone/away.py` and `tests/x/<format>`\n")
    assert named == ["xml/src/markup.cpp", "xml/", "gone/away.py"]
    assert _missing(tmp_path, named) == ["gone/away.py"]


_ARCHITECTURE = _REPO / "ARCHITECTURE.md"


def _rooms_section(text: str) -> str:
    return text.split("\n## The rooms\n", 1)[1].split("\n## ", 1)[0]


def test_every_python_room_of_the_drawing_is_described_in_the_rooms_list():
    rooms = import_graph.python_arrows(_REPO / "src" / "pavix")[0]
    described = set(re.findall(r"`([^`\n]+)`", _rooms_section(_ARCHITECTURE.read_text("utf-8"))))
    # The compiled extensions are described among the C++ rooms.
    assert sorted(rooms - described - {"pavixcore (C++)", "_nativeformat (C++)"}) == []


# The public paths that only re-export, as the map says: a module of theirs holds its
# docstring, its imports and its __all__, nothing else. The root of parsers/ adds the
# reader classes by format name.
_ONLY_REEXPORTING = ("core", "office", "tabular", "convert", "write", "parsers/*/")


def _defining_statements(path: Path) -> list[str]:
    body = ast.parse(path.read_text(encoding="utf-8")).body
    return [
        f"{path.relative_to(_REPO)}:{node.lineno}"
        for index, node in enumerate(body)
        if not isinstance(node, ast.Import | ast.ImportFrom)
        and not (index == 0 and isinstance(node, ast.Expr) and isinstance(node.value, ast.Constant))
        and not (
            isinstance(node, ast.Assign)
            and [getattr(target, "id", None) for target in node.targets] == ["__all__"]
        )
        # A public name of a function defined elsewhere, by assignment, and the function that
        # imports it at the first call.
        and not (
            isinstance(node, ast.Assign)
            and isinstance(node.value, ast.Call)
            and getattr(node.value.func, "id", None) == "PublicFunction"
        )
        and not _imports_at_first_call(node)
    ]


def _imports_at_first_call(node: ast.stmt) -> bool:
    """A ``_load_<name>`` function whose body imports one name and returns it."""
    return (
        isinstance(node, ast.FunctionDef)
        and node.name.startswith("_load_")
        and [type(statement) for statement in node.body] == [ast.ImportFrom, ast.Return]
        and [alias.asname or alias.name for alias in node.body[0].names]
        == [getattr(node.body[1].value, "id", None)]
    )


@pytest.mark.parametrize("room", _ONLY_REEXPORTING)
def test_a_public_path_that_only_re_exports_defines_nothing(room):
    package = _REPO / "src" / "pavix"
    folders = sorted(package.glob(room)) if "*" in room else [package / room]
    modules = [path for folder in folders for path in sorted(folder.rglob("*.py"))]
    assert modules
    assert [where for path in modules for where in _defining_statements(path)] == []
