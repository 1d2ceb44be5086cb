"""The check that engine and binding code takes its messages from the error table
(scripts/literal_messages.py): a throw that writes its text in place is found, and so are a
family error made from a text rather than a row and a call of PySequence_Fast; the table's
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
        # A helper handed its message in place (fail("...")) throws a family error of a text.
        "throw ValueError(lines_.location(lines_.number()) + message);",
        "if (!frames_.empty()) throw RuntimeError(std::string(kUnbalanced));",
        "throw pavix::OverflowError{message};",
        # The interpreter's call raises with a text of the caller's.
        'Ref items(PySequence_Fast(value, "gettext_flags"));',
        "PyObject* items = PySequence_Fast(value, message);",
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
        "throw table_error<JsonReadError>(ErrorCode::json_read_failed, message, at);",
        "throw ValueError(ErrorCode::xlsx_member_damaged, std::move(parts));",
        "throw error;",
        'nb::object items = py::fast_sequence(value, "items: sequence");',
        "const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());",
    ],
)
def test_rows_and_forms_without_a_text_pass(tmp_path, capsys, code):
    source = tmp_path / "engine.cpp"
    source.write_text(f"void f() {{\n  {code}\n}}\n", encoding="utf-8")
    assert check.main([str(tmp_path)]) == 0, capsys.readouterr().out


def test_the_folders_on_the_table_hold_no_message_in_place(capsys):
    assert check.main([]) == 0, capsys.readouterr().out


PLANTED = {
    "a text in place": (
        "core/engine/regen/xml_xliff_records.cpp",
        'void planted() { throw ValueError("no; not here"); }',
        "throw ValueError(",
    ),
    # The tokenizer's helper as it was, raising the texts its callers hand it.
    "a helper's text in the PO tokenizer": (
        "core/engine/po_extraction/entry_tokenizer.cpp",
        "void planted(const std::string& message) {\n"
        "  throw ValueError(lines_.location(lines_.number()) + message);\n}",
        "throw ValueError(lines_.location(",
    ),
    # A text listed as coming from elsewhere passes only where it is listed.
    "a listed text outside its file": (
        "core/engine/exporters/html_page_serializer.cpp",
        "void planted() { throw RuntimeError(xlsxwriter().lxw_strerror(error)); }",
        "throw RuntimeError(xlsxwriter()",
    ),
    "PySequence_Fast": (
        "nativeformat/record_binding/placeholder_options.cpp",
        'PyObject* planted(PyObject* value) { return PySequence_Fast(value, "flags"); }',
        "PySequence_Fast(value",
    ),
}


@pytest.fixture(scope="module")
def cpp_copy(tmp_path_factory):
    tree = tmp_path_factory.mktemp("tree") / "cpp"
    shutil.copytree(_REPO / "cpp", tree)
    return tree


@pytest.mark.parametrize(("file", "planted", "shown"), PLANTED.values(), ids=PLANTED.keys())
def test_a_message_planted_in_a_copy_of_the_tree_is_found(cpp_copy, capsys, file, planted, shown):
    assert check.main([str(cpp_copy)]) == 0, capsys.readouterr().out
    target = cpp_copy / file
    code = target.read_text(encoding="utf-8")
    try:
        target.write_text(code + "\n" + planted + "\n", encoding="utf-8")
        assert check.main([str(cpp_copy)]) == 1
        line = code.count("\n") + 2 + planted[: planted.index(shown)].count("\n")
        assert f"{target}:{line}: {shown}" in capsys.readouterr().out
    finally:
        target.write_text(code, encoding="utf-8")
