"""Every public module path of the format packages' code still serves the same objects.

The readers, writers and regeneration glue live in ``pavix._formats.<format>`` (the shared
reading modules in ``pavix._reading``, the outputs' ground in ``pavix._output``, the inline
content and match types in ``pavix._types``); their public paths only re-export, and no
private path does. A public path stays the home its classes and functions are named, printed and
pickled under.
"""

import ast
import importlib
import inspect
import pickle
from pathlib import Path

import pytest

# (public path, where the code lives now)
MOVED = [
    ("pavix.exporters.csv", "pavix._formats.csv.writer"),
    ("pavix.exporters.docx", "pavix._formats.docx.writer"),
    ("pavix.exporters.html", "pavix._formats.html.writer"),
    ("pavix.exporters.idml", "pavix._formats.idml.writer"),
    ("pavix.exporters.json_i18n", "pavix._formats.json_i18n.writer"),
    ("pavix.exporters.json_i18n_regen", "pavix._formats.json_i18n.regen"),
    ("pavix.exporters.pavix", "pavix._formats.pavix.writer"),
    ("pavix.exporters.po", "pavix._formats.po.writer"),
    ("pavix.exporters.pptx", "pavix._formats.pptx.writer"),
    ("pavix.exporters.tmx", "pavix._formats.tmx.writer"),
    ("pavix.exporters.xliff", "pavix._formats.xliff.writer"),
    ("pavix.exporters.xlsx", "pavix._formats.xlsx.writer"),
    ("pavix.office.backend", "pavix._formats._shared.office.backend"),
    ("pavix.office.errors", "pavix._formats._shared.office.errors"),
    ("pavix.office.models", "pavix._formats._shared.office.models"),
    ("pavix.office.native", "pavix._formats._shared.office.native"),
    ("pavix.office.options", "pavix._formats._shared.office.options"),
    ("pavix.office.process", "pavix._formats._shared.office.process"),
    ("pavix.office.protocol", "pavix._formats._shared.office.protocol"),
    ("pavix.office.protocols", "pavix._formats._shared.office.protocols"),
    ("pavix.office.runtime", "pavix._formats._shared.office.runtime"),
    ("pavix.tabular", "pavix._formats._shared.tabular"),
    ("pavix.io.atomic", "pavix._output.atomic"),
    ("pavix.io.filenames", "pavix._output.filenames"),
    ("pavix.io.json", "pavix._formats.pavix.dump_reader"),
    ("pavix.io.legacy_json_stream", "pavix._formats.pavix.dump_stream"),
    ("pavix.io.locale_outputs", "pavix._formats._shared.locale_outputs"),
    ("pavix.io.output_guard", "pavix._output.output_guard"),
    ("pavix.io.source_fingerprint", "pavix._output.source_fingerprint"),
    ("pavix.io.staging_folders", "pavix._output.staging_folders"),
    ("pavix.io.stream_json", "pavix._formats.jsonl.writer"),
    ("pavix.parsers.async_bridge", "pavix._reading.async_bridge"),
    ("pavix.parsers.csv.extraction", "pavix._formats.csv.reader"),
    ("pavix.parsers.html.extraction", "pavix._formats.html.reader"),
    ("pavix.parsers.idml.extraction", "pavix._formats.idml.reader"),
    ("pavix.parsers.interchange", "pavix._reading.native_gateway"),
    ("pavix.parsers.json_i18n.extraction", "pavix._formats.json_i18n.reader"),
    ("pavix.parsers.json_i18n.streaming", "pavix._formats.json_i18n.streaming"),
    ("pavix.parsers.pavix.extraction", "pavix._formats.pavix.reader"),
    ("pavix.parsers.po.extraction", "pavix._formats.po.reader"),
    ("pavix.parsers.po.stream", "pavix._formats.po.stream"),
    ("pavix.parsers.projection", "pavix._reading.projection"),
    ("pavix.parsers.tmx.base", "pavix._formats.tmx.base"),
    ("pavix.parsers.tmx.extraction", "pavix._formats.tmx.reader"),
    ("pavix.parsers.tmx.header", "pavix._formats.tmx.header"),
    ("pavix.parsers.tmx.helpers", "pavix._formats.tmx.helpers"),
    ("pavix.parsers.tmx.models", "pavix._formats.tmx.models"),
    ("pavix.parsers.tmx.parallel", "pavix._formats.tmx.parallel"),
    ("pavix.parsers.tmx.props", "pavix._formats.tmx.props"),
    ("pavix.parsers.tmx.tags", "pavix._formats.tmx.tags"),
    ("pavix.parsers.tmx.xml_utils", "pavix._formats.tmx.xml_utils"),
    ("pavix.parsers.xliff.extraction", "pavix._formats.xliff.reader"),
    ("pavix.parsers.xliff.tags", "pavix._formats.xliff.tags"),
    ("pavix.parsers.xlsx.extraction", "pavix._formats.xlsx.reader"),
    ("pavix.types.content", "pavix._types.content"),
    ("pavix.types.match", "pavix._types.match"),
]


def _public(path):
    return not any(part.startswith("_") for part in path.split(".")[1:])


def _served(old, new):
    earlier, home = importlib.import_module(old), importlib.import_module(new)
    # A private module publishes nothing: what it serves is what its earlier path re-exports.
    names = getattr(home, "__all__", None) or [
        name for name in vars(earlier) if not name.startswith("__")
    ]
    return earlier, home, names


@pytest.mark.parametrize(("old", "new"), MOVED)
def test_an_earlier_path_serves_the_objects_of_the_module_that_holds_them(old, new):
    earlier, home, names = _served(old, new)
    assert earlier is not home
    assert getattr(earlier, "__all__", None) == getattr(home, "__all__", None)
    assert names
    for name in names:
        assert getattr(earlier, name) is getattr(home, name), name


@pytest.mark.parametrize(
    ("old", "new"),
    [
        row
        for row in MOVED
        if _public(row[0])
        and row[1].startswith(("pavix._formats.", "pavix._output.", "pavix._types."))
    ],
)
def test_a_public_path_stays_the_home_of_its_classes_and_functions(old, new):
    earlier, home, names = _served(old, new)
    written_here = [
        name
        for name in names
        if (inspect.isclass(getattr(home, name)) or inspect.isfunction(getattr(home, name)))
        and inspect.getmodule(getattr(home, name)) in (earlier, home)
    ]
    for name in written_here:
        value = getattr(home, name)
        assert value.__module__ == old, name
        assert pickle.loads(pickle.dumps(value)) is value


_PACKAGE = Path(__file__).resolve().parents[2] / "src" / "pavix"


def _only_reexports(source: str) -> bool:
    """A module whose body is its docstring, imports and ``__all__``, with one import at least."""
    body = ast.parse(source).body
    if body and isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant):
        body = body[1:]
    imports = [node for node in body if isinstance(node, ast.Import | ast.ImportFrom)]
    rest = [node for node in body if node not in imports]
    return bool(imports) and all(_assigns_all(node) for node in rest)


def _assigns_all(node: ast.stmt) -> bool:
    if isinstance(node, ast.Assign):
        targets = node.targets
    elif isinstance(node, ast.AnnAssign):
        targets = [node.target]
    else:
        return False
    return [getattr(target, "id", "") for target in targets] == ["__all__"]


@pytest.mark.parametrize(
    ("source", "expected"),
    [
        pytest.param('"""Doc."""\nfrom a import b as b\n__all__ = ["b"]\n', True, id="re-export"),
        pytest.param("from a import b as b\n__all__: list[str] = []\n", True, id="annotated"),
        pytest.param('"""Doc."""\n', False, id="docstring-only"),
        pytest.param("from a import b\ndef c():\n    return b\n", False, id="defines"),
        pytest.param("from a import b\nX = b\n", False, id="assigns"),
    ],
)
def test_a_module_that_only_re_exports_is_told_apart(source, expected):
    assert _only_reexports(source) is expected


def test_no_private_path_only_re_exports():
    # Code is imported from where it lives; a path that only re-exports is kept for callers,
    # so it must be public.
    private = []
    for path in sorted(_PACKAGE.rglob("*.py")):
        parts = path.relative_to(_PACKAGE.parent).with_suffix("").parts
        name = ".".join(parts[:-1] if parts[-1] == "__init__" else parts)
        if not _public(name):
            if _only_reexports(path.read_text(encoding="utf-8")):
                private.append(name)
    assert private == []
