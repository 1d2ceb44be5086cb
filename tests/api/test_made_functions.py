"""The functions made from the parameter rows are checked-in source: the source is what the
rows give now, and no module of the package compiles or executes text to make a function."""

import ast
import importlib.util
import subprocess
import sys
from pathlib import Path

import pytest
from tree_copy import copy_tree, edit

_REPO = Path(__file__).resolve().parents[2]
_PACKAGE = _REPO / "src" / "pavix"
_GENERATOR = _REPO / "scripts" / "generate_operations.py"
# The builders the generator imports live beside it.
sys.path.insert(0, str(_GENERATOR.parent))


def test_the_written_functions_are_what_the_rows_give():
    done = subprocess.run(
        [sys.executable, str(_GENERATOR), "--check"], capture_output=True, text=True
    )
    assert done.returncode == 0, done.stdout[-20000:] + done.stderr[-5000:]


def _check_copy(tree):
    return subprocess.run(
        [sys.executable, str(tree / "scripts" / "generate_operations.py"), "--check"],
        capture_output=True,
        text=True,
        cwd=tree,
    )


@pytest.mark.parametrize(
    ("file", "old", "new", "module"),
    [
        # A written function edited by hand.
        (
            "src/pavix/parse/__init__.py",
            "\ndef to_dict(\n",
            "\ndef to_dict_by_hand(\n",
            "pavix.parse",
        ),
        # A public name bound by hand to another function.
        (
            "src/pavix/parse/__init__.py",
            "    from pavix._formats.po.importing import import_po\n",
            "    from pavix._formats.po.importing import stream_po as import_po\n",
            "pavix.parse",
        ),
        # A row edited: the modules made from it are stale before any install.
        (
            "src/pavix/_operations.py",
            '"The catalogue at ``filepath`` as a document.',
            '"The catalogue read from ``filepath`` as a document.',
            "pavix._formats.po.importing",
        ),
    ],
)
def test_check_fails_naming_the_module_one_edit_put_out_of_step(tmp_path, file, old, new, module):
    tree = copy_tree(tmp_path)
    edit(tree / file, old, new)
    done = _check_copy(tree)
    assert done.returncode == 1, done.stdout[-5000:] + done.stderr[-5000:]
    stale = [line for line in done.stdout.splitlines() if line.startswith("out of date: ")]
    assert any(line.startswith(f"out of date: {module} (") for line in stale), done.stdout[-3000:]


def test_the_copied_tree_passes_the_check_unedited(tmp_path):
    done = _check_copy(copy_tree(tmp_path))
    assert done.returncode == 0, done.stdout[-5000:] + done.stderr[-5000:]


import expression_reader  # noqa: E402 -- found beside the generator


@pytest.mark.parametrize(
    ("text", "value"),
    [
        ("[{**row, 'n': n} for n, row in zip((1, 2), ROWS) if n != 2]", [{"a": 1, "n": 1}]),
        ("(*ROWS, {'a': 3})[2]['a'] + 1", 4),
        ("f\"return {NAME!r}\" if 'x' in NAME else None", "return 'xy'"),
        ("_operations.form_name('po', 'stream')", "stream_po"),
    ],
)
def test_a_block_expression_is_read_from_its_tree(text, value):
    from pavix import _operations

    names = {"ROWS": ({"a": 1}, {"a": 2}), "NAME": "xy", "_operations": _operations}
    assert expression_reader.read_expression(text, names, where="m") == value


@pytest.mark.parametrize(
    "text",
    [
        "__import__('os').getcwd()",
        "open('f')",
        "(lambda: 1)()",
        "ROWS.__class__",
        "ROWS.count(1)",
        "[x := 1]",
    ],
)
def test_a_block_expression_runs_nothing_but_functions_of_the_package(text):
    with pytest.raises(SystemExit, match="^m: line 1 of its block: "):
        expression_reader.read_expression(text, {"ROWS": (1,)}, where="m")


def _load_generator():
    spec = importlib.util.spec_from_file_location("_pavix_generate_operations", _GENERATOR)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


generator = _load_generator()


@pytest.mark.parametrize(
    ("text", "blocks"),
    [
        (
            f"x = 1\n{generator.MARK}\n# [\n#     1,\n# ]\ndef old(): ...\n"
            f"{generator.END}\ny = 2\n",
            [("", "[\n    1,\n]\n", "def old(): ...\n")],
        ),
        (
            f"class C:\n    {generator.MARK}\n    # rows()\n    {generator.END}\n",
            [("    ", "rows()\n", "")],
        ),
    ],
)
def test_a_marked_block_gives_its_call_and_the_functions_it_replaces(text, blocks):
    found = [
        (indent, expression, text[start:end])
        for start, end, indent, expression in generator._blocks(text)
    ]
    assert found == blocks


def test_a_block_without_its_closing_line_is_refused():
    with pytest.raises(SystemExit, match="no closing line"):
        list(generator._blocks(f"{generator.MARK}\n# []\ndef f(): ...\n"))


def _text_runners(path):
    tree = ast.parse(path.read_text(encoding="utf-8"))
    return [
        f"{path.relative_to(_PACKAGE)}:{node.lineno} {node.func.id}"
        for node in ast.walk(tree)
        if isinstance(node, ast.Call)
        and isinstance(node.func, ast.Name)
        and node.func.id in ("compile", "exec", "eval")
    ]


@pytest.mark.parametrize(
    ("text", "found"),
    [
        ("exec(code, namespace)\n", ["m.py:1 exec"]),
        ("f = compile(text, 'x', 'exec')\n", ["m.py:1 compile"]),
        ("value = eval(text)\n", ["m.py:1 eval"]),
        # A pattern's compile is no code of the package's own.
        ("import re\nPATTERN = re.compile('x')\n", []),
    ],
)
def test_the_scan_finds_compiled_text(tmp_path, monkeypatch, text, found):
    monkeypatch.setattr(sys.modules[__name__], "_PACKAGE", tmp_path)
    (tmp_path / "m.py").write_text(text, encoding="utf-8")
    assert _text_runners(tmp_path / "m.py") == found


def test_no_module_makes_functions_from_text():
    found = [hit for path in sorted(_PACKAGE.rglob("*.py")) for hit in _text_runners(path)]
    assert found == []
