"""The check that engine and binding code takes its messages from the error table
(scripts/literal_messages.py): a throw that writes its text in place is found, the table's
rows and the forms without a text pass, and the folders already moved over stay clean."""

from __future__ import annotations

import importlib.util
import shutil
import sys
from pathlib import Path

import pytest

_REPO = Path(__file__).resolve().parents[2]


def _load_check():
    spec = importlib.util.spec_from_file_location(
        "_pavix_literal_messages", _REPO / "scripts" / "literal_messages.py"
    )
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module
    spec.loader.exec_module(module)
    return module


check = _load_check()


@pytest.mark.parametrize(
    "code",
    [
        'throw ValueError("XML fragment holds no element");',
        'if (bad) throw TypeError("expected " + name);',
        'throw pavix::RuntimeError(\n      "spread over " +\n      what);',
        'throw NamedError("pavix.office.errors", "OfficePackageError", text);',
        'throw std::runtime_error("bad");',
        'if (c == \'"\') throw ValueError("a quote");',
        'throw ValueError(name + ": cannot be read; only the first is");',
        'throw TypeError("a; b; " + std::string("c"));',
    ],
)
def test_a_message_written_in_place_fails_the_check(tmp_path, capsys, code):
    source = tmp_path / "engine.cpp"
    source.write_text(f"void f() {{\n  {code}\n}}\n", encoding="utf-8")
    assert check.main([str(tmp_path)]) == 1
    assert f"{source}:2:" in capsys.readouterr().out


@pytest.mark.parametrize(
    "code",
    [
        'throw_error(ErrorCode::xml_limit_exceeded, "XML name", kMaxNameBytes);',
        "throw OSError(errno, io::os_error_text(errno), path);",
        "throw;",
        "throw ProbeFailure{};",
        'throw SyntaxError("text outside the root element", position);',
        'throw xml::SyntaxError("end tag without a start tag", at);',
        '// throw ValueError("an old message");',
        '/* throw ValueError("another");\n   */ throw;',
        'X(throw_argument_count, "TypeError", "throw expected 1 to 3 arguments") \\\n'
        '  X(not_an_iterator, "TypeError", "not an iterator")',
        '{"throw", next_item_throw, METH_FASTCALL, nullptr}, {"close", close, METH_NOARGS};',
    ],
)
def test_rows_and_forms_without_a_text_pass(tmp_path, capsys, code):
    source = tmp_path / "engine.cpp"
    source.write_text(f"void f() {{\n  {code}\n}}\n", encoding="utf-8")
    assert check.main([str(tmp_path)]) == 0, capsys.readouterr().out


def test_the_folders_on_the_table_hold_no_message_in_place(capsys):
    assert check.main([]) == 0, capsys.readouterr().out


def test_a_message_planted_in_a_copy_of_the_tree_is_found(tmp_path, capsys):
    tree = tmp_path / "cpp"
    shutil.copytree(_REPO / "cpp", tree)
    assert check.main([str(tree)]) == 0, capsys.readouterr().out
    planted = tree / "core" / "engine" / "regen" / "xml_xliff_records.cpp"
    code = planted.read_text(encoding="utf-8")
    planted.write_text(
        code + '\nvoid planted() { throw ValueError("no; not here"); }\n', encoding="utf-8"
    )
    assert check.main([str(tree)]) == 1
    line = code.count("\n") + 2
    assert f"{planted}:{line}: throw ValueError(" in capsys.readouterr().out
