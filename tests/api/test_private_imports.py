"""Tests take a private name from the module that holds it, not through a public path that
only re-exports it: the public paths keep their names for callers, and a test of the code
behind them names the code's own module. The package's private rooms (a module with a private
part in its path) take every name from where it lives, never through a public path."""

import ast
from pathlib import Path

import pytest

_TESTS = Path(__file__).resolve().parents[1]
_PACKAGE = _TESTS.parent / "src" / "pavix"


def _is_public(module: str) -> bool:
    return module.startswith("pavix.") and not any(p.startswith("_") for p in module.split("."))


def _source_of(module: str) -> Path | None:
    base = _PACKAGE.joinpath(*module.split(".")[1:])
    for path in (base.with_suffix(".py"), base / "__init__.py"):
        if path.is_file():
            return path
    return None


def _imported_names(path: Path) -> dict[str, str]:
    """The names ``path`` binds by importing them: name to the module it takes it from."""
    names = {}
    for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
        if isinstance(node, ast.ImportFrom) and node.module and node.level == 0:
            for alias in node.names:
                names[alias.asname or alias.name] = node.module
    return names


def reexported_imports(files: list[Path], root: Path, *, private_only: bool) -> list[str]:
    """``file:line: from <public> import <name> (held by <module>)`` for each name (each
    private name with ``private_only``) one of ``files`` imports, at its top or in a function,
    through a public module that imports it from elsewhere."""
    found = []
    for path in files:
        for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
            if not (isinstance(node, ast.ImportFrom) and node.module and node.level == 0):
                continue
            source = _source_of(node.module) if _is_public(node.module) else None
            if source is None:
                continue
            held = _imported_names(source)
            for alias in node.names:
                if (alias.name.startswith("_") or not private_only) and alias.name in held:
                    found.append(
                        f"{path.relative_to(root)}:{node.lineno}: from {node.module} import "
                        f"{alias.name} (held by {held[alias.name]})"
                    )
    return found


def reexported_private_imports(tests: Path) -> list[str]:
    """What ``reexported_imports`` finds of the private names the tests below ``tests``
    import."""
    return reexported_imports(sorted(tests.rglob("*.py")), tests, private_only=True)


def private_rooms(package: Path) -> list[Path]:
    """The modules of ``package`` with a private part in their path below it."""
    return sorted(
        path
        for path in package.rglob("*.py")
        if any(
            part.startswith("_") and part != "__init__.py"
            for part in path.relative_to(package).parts
        )
    )


def test_tests_import_private_names_from_where_they_live():
    assert reexported_private_imports(_TESTS) == []


@pytest.mark.parametrize(
    ("line", "found"),
    [
        ("from pavix.parsers.projection import _projection_options", True),
        ("from pavix.parsers.projection import project_items", False),
        ("from pavix._reading.projection import _projection_options", False),
        # Bound in the public module itself (from the engine), so it is held there.
        ("from pavix.messages.message_format import _format_message", False),
    ],
)
def test_a_reexported_private_name_is_found(tmp_path, line, found):
    (tmp_path / "test_sample.py").write_text(line + "\n", encoding="utf-8")
    assert bool(reexported_private_imports(tmp_path)) is found


def test_private_rooms_import_from_where_the_code_lives():
    assert reexported_imports(private_rooms(_PACKAGE), _PACKAGE, private_only=False) == []


def test_private_stubs_import_from_where_the_code_lives():
    # A stub is written from the module beside it: it declares what that module writes,
    # whatever public path names itself the home, and takes other names from where they live.
    stubs = [path.with_suffix(".pyi") for path in private_rooms(_PACKAGE)]
    assert all(stub.is_file() for stub in stubs)
    assert reexported_imports(stubs, _PACKAGE, private_only=False) == []


@pytest.mark.parametrize(
    ("module", "line", "found"),
    [
        ("_formats/csv/writer.py", "from pavix.tabular import TabularExportOptions", True),
        (
            "_formats/csv/writer.py",
            "from pavix._formats._shared.tabular import TabularExportOptions",
            False,
        ),
        # Defined in the public module itself: that is where it lives.
        ("_formats/csv/writer.py", "from pavix.data.structure import BaseStructure", False),
        # A public module may still import through a public path.
        ("exporters/sample.py", "from pavix.tabular import TabularExportOptions", False),
    ],
)
def test_a_private_room_importing_through_a_public_path_is_found(tmp_path, module, line, found):
    path = tmp_path / module
    path.parent.mkdir(parents=True)
    path.write_text(f"def load():\n    {line}\n", encoding="utf-8")
    assert bool(reexported_imports(private_rooms(tmp_path), tmp_path, private_only=False)) is found
