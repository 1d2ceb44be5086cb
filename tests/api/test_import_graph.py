"""The package's import graph, read from its sources: no new import circle, and the document
model reaches no reader or writer.

Imports inside functions count like module-level ones: deferring an import into a function
hides a circle from the interpreter, not from the design. The recorded circles are today's;
the list only shrinks (a circle that is gone or smaller must be taken off or cut down here).
"""

from __future__ import annotations

import importlib.util
import sys
from pathlib import Path

import pytest

_REPO = Path(__file__).resolve().parents[2]
_PACKAGE = _REPO / "src" / "pavix"


def _load_import_graph():
    spec = importlib.util.spec_from_file_location(
        "_pavix_import_graph", _REPO / "scripts" / "import_graph.py"
    )
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module  # dataclasses look their module up while being built
    spec.loader.exec_module(module)
    return module


import_graph = _load_import_graph()

_RECORDED_CIRCLES = [
    frozenset(
        {
            "pavix.data._dispatchers",
            "pavix.data._documents",
            "pavix.data.dict_projection",
            "pavix.data.structure",
            "pavix.data.targets",
        }
    ),
    frozenset(
        {
            "pavix.db.connection",
            "pavix.db.matching_search",
            "pavix.db.operations",
        }
    ),
]

# The document model: the records of pavix.data and what they do on their own.
_DOCUMENT_MODEL = "pavix.data"
# Readers, writers, regeneration and the public paths that serve them.
_READERS_AND_WRITERS = (
    "pavix._formats",
    "pavix._reading",
    "pavix.convert",
    "pavix.export",
    "pavix.export_projection",
    "pavix.exporters",
    "pavix.importers",
    "pavix.office",
    "pavix.parse",
    "pavix.parsers",
    "pavix.quick_parse",
    "pavix.stream",
    "pavix.tabular",
    "pavix.write",
)


def _within(name: str, prefixes: tuple[str, ...]) -> bool:
    return any(name == prefix or name.startswith(prefix + ".") for prefix in prefixes)


def _model_imports(edges) -> dict[tuple[str, str], list[int]]:
    found: dict[tuple[str, str], list[int]] = {}
    for edge in edges:
        if _within(edge.source, (_DOCUMENT_MODEL,)) and _within(edge.target, _READERS_AND_WRITERS):
            found.setdefault((edge.source, edge.target), []).append(edge.line)
    return found


def _circle_faults(found, recorded) -> list[str]:
    faults = [
        f"new import circle: {sorted(circle)}"
        for circle in found
        if not any(circle <= known for known in recorded)
    ]
    faults += [
        f"recorded circle changed or gone, record it as it now is: {sorted(known)}"
        for known in recorded
        if known not in found
    ]
    return faults


@pytest.fixture(scope="module")
def edges():
    return import_graph.imports(_PACKAGE)


def test_no_import_circle_beyond_the_recorded_ones(edges):
    assert _circle_faults(import_graph.circles(edges), _RECORDED_CIRCLES) == []


def test_the_document_model_imports_no_reader_or_writer(edges):
    # What a document does through readers and writers it reaches by pavix.data._services.
    assert _model_imports(edges) == {}


def _write_package(root: Path, modules: dict[str, str]) -> Path:
    for name, text in modules.items():
        path = root.joinpath(*name.split("."))
        if name.count(".") == 0 or text.startswith("#package"):
            path.mkdir(parents=True, exist_ok=True)
            (path / "__init__.py").write_text(text, encoding="utf-8")
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.with_suffix(".py").write_text(text, encoding="utf-8")
    return root / "pkg"


@pytest.mark.parametrize(
    ("importing", "circle"),
    [
        pytest.param("import pkg.b\n", True, id="module-level"),
        pytest.param("def f():\n    from pkg import b\n", True, id="inside-a-function"),
        pytest.param("def f():\n    from . import b\n", True, id="relative"),
        pytest.param(
            "import importlib\ndef f():\n    importlib.import_module('pkg.b')\n",
            True,
            id="import-module-by-name",
        ),
        pytest.param("async def f():\n    from .b import name\n", True, id="async-function"),
        pytest.param("import json\n", False, id="outside-the-package"),
        pytest.param("from pkg import name_of_pkg\n", False, id="a-name-of-the-package"),
    ],
)
def test_every_kind_of_import_closes_a_circle(tmp_path, importing, circle):
    package = _write_package(
        tmp_path, {"pkg": "name_of_pkg = 1\n", "pkg.a": importing, "pkg.b": "from pkg import a\n"}
    )
    found = import_graph.circles(import_graph.imports(package))
    assert found == ([frozenset({"pkg.a", "pkg.b"})] if circle else [])


def test_a_circle_that_grows_or_appears_is_a_fault():
    recorded = [frozenset({"a", "b"})]
    assert _circle_faults([frozenset({"a", "b"})], recorded) == []
    assert _circle_faults([frozenset({"a", "b", "c"})], recorded) != []
    assert _circle_faults([frozenset({"a", "b"}), frozenset({"c", "d"})], recorded) != []
    assert _circle_faults([frozenset({"a", "c"})], recorded) != []
    assert _circle_faults([], recorded) != []  # gone: the list must shrink


@pytest.mark.parametrize(
    ("extensions", "circle"),
    [
        pytest.param((), True, id="read-as-the-package"),
        pytest.param(("pkg.ext",), False, id="a-module-of-its-own"),
    ],
)
def test_an_import_of_a_compiled_extension_points_at_the_extension(tmp_path, extensions, circle):
    package = _write_package(
        tmp_path, {"pkg": "from pkg import a\n", "pkg.a": "from pkg import ext\nimport pkg.ext\n"}
    )
    found = import_graph.circles(import_graph.imports(package, extensions))
    assert found == ([frozenset({"pkg", "pkg.a"})] if circle else [])
