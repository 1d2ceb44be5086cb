"""The two message checks, run as scripts/test.sh runs them (no arguments: the whole tree),
on a copy of the tree with one message written in place: each fails and names the file and
line; the copy unedited passes, so the failure is the edit's."""

import subprocess
import sys

import pytest
from tree_copy import copy_tree, edit

_CASES = [
    (
        "scripts/literal_messages.py",
        "cpp/core/bindings/api/checker_bind.cpp",
        "  if (!PyUnicode_Check(parameter.accepted.get())) return parameter.accepted;\n",
        '  if (!PyUnicode_Check(parameter.accepted.get())) throw ValueError("not a class");\n',
    ),
    # The PO tokenizer's limit message made from a text again, and a binding's own text
    # handed to the interpreter.
    (
        "scripts/literal_messages.py",
        "cpp/core/engine/po_extraction/entry_tokenizer.cpp",
        "  throw_error(ErrorCode::po_entry_count_limit, location(), limit, what);\n",
        "  throw ValueError(location() + limit_text(limit, what));\n",
    ),
    (
        "scripts/literal_messages.py",
        "cpp/nativeformat/record_binding/placeholder_options.cpp",
        '  const nb::object items = py::str_sequence(value, "gettext_flags");\n',
        '  const nb::object items = nb::steal(PySequence_Fast(value.ptr(), "gettext_flags"));\n',
    ),
    (
        "scripts/literal_python_messages.py",
        "src/pavix/_reading/options.py",
        "    def __init__(self, desc: str, progress: bool) -> None:\n",
        "    def __init__(self, desc: str, progress: bool) -> None:\n"
        "        if desc is None:\n"
        '            raise TypeError("desc must be a str")\n',
    ),
]


def _run(tree, script):
    return subprocess.run(
        [sys.executable, str(tree / script)], capture_output=True, text=True, cwd=tree
    )


@pytest.mark.parametrize(("script", "file", "old", "new"), _CASES)
def test_a_message_written_in_place_fails_the_check_naming_its_line(
    tmp_path, script, file, old, new
):
    tree = copy_tree(tmp_path)
    assert _run(tree, script).returncode == 0
    edit(tree / file, old, new)
    done = _run(tree, script)
    assert done.returncode == 1
    line = (tree / file).read_text(encoding="utf-8").splitlines().index(new.splitlines()[-1]) + 1
    assert f"{tree / file}:{line}:" in done.stdout, done.stdout
