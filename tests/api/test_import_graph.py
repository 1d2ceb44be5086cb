"""The package's import graph, read from its sources: no new import circle, and the document
model reaches readers and writers only through its two doors.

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
    # The document model's own: its structures and documents, the split of targets, the dict
    # projection and the export and regen dispatchers. It reaches the writers and the rows of
    # a file through doors the reading and writing side fills (pavix.data._doors), so no
    # import leads from it back to the formats that build its documents.
    frozenset(
        {
            "pavix.data._dispatchers",
            "pavix.data._documents",
            "pavix.data.dict_projection",
            "pavix.data.structure",
            "pavix.data.targets",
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


# The most modules one circle may hold: the recorded big one, measured as scripts/import_graph.py
# finds it. A change that ties one more module in fails here, whatever the recorded list says.
# (76 while the model's export, regen and file rows imported the writers and the reading
# side inside functions; 5, the model's own, once they reach them through filled doors.)
_LARGEST_CIRCLE = 5


def test_the_largest_circle_does_not_grow(edges):
    assert max(len(circle) for circle in import_graph.circles(edges)) <= _LARGEST_CIRCLE
    assert max(len(circle) for circle in _RECORDED_CIRCLES) <= _LARGEST_CIRCLE


# The lookups that fill the model's two doors: a document's export and regen methods find the
# writing functions, and iter_file_rows the rows of a file, through them. Each imports its
# module inside a function, so importing the package (which fills the doors) loads no reader
# or writer.
_DOORS_FILLER = "pavix._model_doors"
_DOOR_LOOKUPS = {
    (_DOORS_FILLER, "pavix._formats._shared.outputs"),
    (_DOORS_FILLER, "pavix._reading.file_rows"),
}


def test_the_doors_filler_is_in_no_circle(edges):
    # Read as if its lookups ran at its import: it still closes no circle, because nothing
    # of the model (nor anything else) imports it; the package does.
    assert {(e.source, e.target) for e in edges if e.source == _DOORS_FILLER} >= _DOOR_LOOKUPS
    eager = [import_graph.Import(e.source, e.target, e.line, False) for e in edges]
    assert not any(_DOORS_FILLER in circle for circle in import_graph.circles(eager))
    assert {e.source for e in edges if e.target == _DOORS_FILLER} == {"pavix"}


def test_the_document_model_imports_no_reader_and_no_writer(edges):
    assert _model_imports(edges) == {}
    # The lookups behind the doors import inside a function: the package loads none of them.
    assert all(edge.in_function for edge in edges if (edge.source, edge.target) in _DOOR_LOOKUPS)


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
        pytest.param(
            "import importlib\n_NAMES = {'b': 'pkg.b'}\n"
            "def f(key):\n    return importlib.import_module(_NAMES[key])\n",
            True,
            id="import-module-through-a-table",
        ),
        pytest.param(
            "import importlib\n_NAME = 'pkg.b'\n"
            "def f():\n    return importlib.import_module(_NAME)\n",
            True,
            id="import-module-through-a-constant",
        ),
        pytest.param(
            "import sys\n_SERVED = ('pkg.b',)\ndef f(i):\n    return sys.modules[_SERVED[i]]\n",
            True,
            id="sys-modules-through-a-table",
        ),
        pytest.param(
            "import sys\ndef f():\n    return sys.modules['pkg.b']\n", True, id="sys-modules"
        ),
        pytest.param("def f():\n    return __import__('pkg.b')\n", True, id="dunder-import"),
        pytest.param(
            "import importlib\ndef f(name):\n    importlib.import_module(f'pkg.{name}')\n",
            True,
            id="import-module-by-a-pattern",
        ),
        pytest.param(
            "import importlib\ndef f(name):\n    importlib.import_module(f'pkg{name}b')\n",
            False,
            id="a-filled-part-is-one-name-of-the-path",
        ),
        pytest.param("_NAMES = ['pkg.b']\n", False, id="a-table-nothing-looks-up"),
        pytest.param(
            "import importlib\nhome('pkg.b')\ndef f(name):\n    importlib.import_module(name)\n",
            False,
            id="a-name-passed-to-a-call-is-no-table",
        ),
        pytest.param(
            '"""pkg.b"""\nimport importlib\ndef f(name):\n    importlib.import_module(name)\n',
            False,
            id="a-docstring-is-no-table",
        ),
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


# What importing the package loads: nothing a first call imports can wait for these.
_LOADED_BY_THE_PACKAGE = frozenset({"pavix", "pavix._importing", "pavix._lazy_face"})


def _package_of(circle: frozenset[str]) -> str | None:
    """The member that is a package above every other member, if there is one."""
    for member in circle:
        if all(other == member or other.startswith(member + ".") for other in circle):
            return member
    return None


def _entries_past_the_package(package_dir: Path, loaded: frozenset[str]) -> list[str]:
    """Imports that enter a circle of the imports run when modules load (a package importing
    its own submodules at its top closes one with them) at a member below its package, and
    the circles without such a package. The interpreter takes a module's import lock before
    it imports the packages above it; a thread doing so while another loads the package,
    which comes to that module, deadlocks with it. Through the package, or from the top down
    (``pavix._importing``), no thread holds a member's lock while the package loads."""
    edges = import_graph.imports(package_dir)
    running = [
        (edge.source, edge.target)
        for edge in edges
        if not edge.in_function and not edge.type_checking
    ]
    running += [(name, name.rpartition(".")[0]) for name in import_graph.module_names(package_dir)]
    kept = [
        import_graph.Import(source, target, 0, False)
        for source, target in running
        if "." in source and source not in loaded and target not in loaded
    ]
    faults = []
    for circle in import_graph.circles(kept):
        package = _package_of(circle)
        if package is None:
            faults.append(f"a circle with no package above the rest: {sorted(circle)}")
            continue
        faults += [
            f"{edge.source}:{edge.line} imports {edge.named}, below its package {package}"
            for edge in edges
            if edge.source not in circle
            and edge.named in circle
            and edge.named != package
            and not edge.type_checking
        ]
    return faults


def test_first_imports_enter_a_circle_only_through_its_package():
    assert _entries_past_the_package(_PACKAGE, _LOADED_BY_THE_PACKAGE) == []


@pytest.mark.parametrize(
    ("importing", "fault"),
    [
        pytest.param("import pkg.sub.b\n", True, id="module-level-below-the-package"),
        pytest.param("def f():\n    from pkg.sub.b import name\n", True, id="in-a-function"),
        pytest.param(
            "import importlib\ndef f():\n    importlib.import_module('pkg.sub.b')\n",
            True,
            id="by-name",
        ),
        pytest.param("from pkg.sub import b\n", False, id="through-the-package"),
        pytest.param("import pkg.sub\n", False, id="the-package-itself"),
        pytest.param(
            "from pkg import _importing\ndef f():\n    _importing.import_module('pkg.sub.b')\n",
            False,
            id="from-the-top-down",
        ),
        pytest.param(
            "TYPE_CHECKING = False\nif TYPE_CHECKING:\n    from pkg.sub.b import name\n",
            False,
            id="never-run",
        ),
        pytest.param("import pkg.c\n", True, id="a-circle-with-no-package-above-it"),
    ],
)
def test_an_entry_below_a_package_that_imports_its_submodules_is_a_fault(
    tmp_path, importing, fault
):
    package = _write_package(
        tmp_path,
        {
            "pkg": "",
            "pkg._importing": "",
            "pkg.a": importing,
            "pkg.c": "import pkg.a\n",
            "pkg.sub": "#package\nfrom pkg.sub.b import name\n",
            "pkg.sub.b": "name = 1\n",
        },
    )
    faults = _entries_past_the_package(package, frozenset({"pkg"}))
    assert bool(faults) is fault, faults
