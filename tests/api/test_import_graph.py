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
    # The document model's two doors (a document's export and regen dispatchers, and the
    # rows of a file) reach the writers and the import pipeline, which build documents of the
    # model: every format's writing and regeneration functions are in it, as the dispatchers
    # bind each by name, and so are the readers and import glue of the formats the rows of a
    # file stream by name. Without the doors, what remains of it is the circle below
    # (_WITHOUT_THE_DOORS).
    frozenset(
        {
            "pavix._api",
            "pavix._formats._shared.json_dump",
            "pavix._formats._shared.office.backend",
            "pavix._formats._shared.office.native",
            "pavix._formats._shared.office.process",
            "pavix._formats._shared.office.protocol",
            "pavix._formats._shared.office.rewrite",
            "pavix._formats._shared.office.signature_types",
            "pavix._formats._shared.outputs",
            "pavix._formats._shared.reading",
            "pavix._formats._shared.regeneration",
            "pavix._formats._shared.sheet",
            "pavix._formats._shared.sheet_export",
            "pavix._formats._shared.sheet_regen",
            "pavix._formats._shared.tabular",
            "pavix._formats._shared.writing_checks",
            "pavix._formats.csv.importing",
            "pavix._formats.csv.reader",
            "pavix._formats.csv.regen",
            "pavix._formats.csv.writer",
            "pavix._formats.docx.importing",
            "pavix._formats.docx.regen",
            "pavix._formats.docx.writer",
            "pavix._formats.html.importing",
            "pavix._formats.html.reader",
            "pavix._formats.html.regen",
            "pavix._formats.html.writer",
            "pavix._formats.idml.importing",
            "pavix._formats.idml.reader",
            "pavix._formats.idml.regen",
            "pavix._formats.idml.writer",
            "pavix._formats.json_i18n.importing",
            "pavix._formats.json_i18n.reader",
            "pavix._formats.json_i18n.regen",
            "pavix._formats.json_i18n.writer",
            "pavix._formats.pavix.dump_stream",
            "pavix._formats.pavix.importing",
            "pavix._formats.pavix.reader",
            "pavix._formats.pavix.writer",
            "pavix._formats.po.catalogue",
            "pavix._formats.po.importing",
            "pavix._formats.po.regen",
            "pavix._formats.po.writer",
            "pavix._formats.pptx.importing",
            "pavix._formats.pptx.regen",
            "pavix._formats.pptx.writer",
            "pavix._formats.tmx.importing",
            "pavix._formats.tmx.parallel",
            "pavix._formats.tmx.props",
            "pavix._formats.tmx.reader",
            "pavix._formats.tmx.regen",
            "pavix._formats.tmx.tags",
            "pavix._formats.tmx.writer",
            "pavix._formats.xliff.importing",
            "pavix._formats.xliff.reader",
            "pavix._formats.xliff.regen",
            "pavix._formats.xliff.writer",
            "pavix._formats.xlsx.importing",
            "pavix._formats.xlsx.reader",
            "pavix._formats.xlsx.regen",
            "pavix._formats.xlsx.writer",
            "pavix._reading.assembly",
            "pavix._reading.extractor",
            "pavix._reading.file_rows",
            "pavix._reading.native_gateway",
            "pavix._reading.options",
            "pavix._reading.projection",
            "pavix.data._dispatchers",
            "pavix.data._documents",
            "pavix.data.dict_projection",
            "pavix.data.structure",
            "pavix.data.targets",
            "pavix.export_projection",
            "pavix.importers._dispatch",
            "pavix.io.locale_outputs",
            "pavix.messages.plural_rules",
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
# (73 while a document's methods reached the writing bodies through a module of functions of
# their own; binding the writing functions themselves reaches the Office writers and the
# regenerations of HTML, IDML, DOCX and PPTX as well; 76 once a file's rows reach their reader
# without the public importers and the JSON dump's readers left the package of I/O.)
_LARGEST_CIRCLE = 76


def test_the_largest_circle_does_not_grow(edges):
    assert max(len(circle) for circle in import_graph.circles(edges)) <= _LARGEST_CIRCLE
    assert max(len(circle) for circle in _RECORDED_CIRCLES) <= _LARGEST_CIRCLE


# The only two ways from the model to the reading and writing side, each imported by the
# first call that needs it: a document's export and regen methods, and the rows of a file.
_MODEL_DOORS = {
    ("pavix.data._dispatchers", "pavix._formats._shared.outputs"),
    ("pavix.data.dict_projection", "pavix._reading.file_rows"),
}

# The most modules one circle may hold once the model's two doors are set aside: the model's
# own five (its structures, documents, targets, dict projection and dispatchers). The readers'
# and writers' checks come from pavix._api, whose reading rows leave the import pipeline
# unnamed, so that no arrow leads from the checks back to the formats.
_LARGEST_CIRCLE_WITHOUT_THE_DOORS = 5


def test_the_largest_circle_without_the_model_doors_does_not_grow(edges):
    kept = [edge for edge in edges if (edge.source, edge.target) not in _MODEL_DOORS]
    largest = max(len(circle) for circle in import_graph.circles(kept))
    assert largest <= _LARGEST_CIRCLE_WITHOUT_THE_DOORS


def test_the_document_model_reaches_readers_and_writers_only_through_its_doors(edges):
    assert set(_model_imports(edges)) == _MODEL_DOORS
    # Each door is opened inside a function, so loading the model loads no reader or writer.
    assert all(edge.in_function for edge in edges if (edge.source, edge.target) in _MODEL_DOORS)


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
_LOADED_BY_THE_PACKAGE = frozenset({"pavix", "pavix._api"})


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
