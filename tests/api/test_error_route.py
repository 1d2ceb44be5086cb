"""The check that binding code raises through the one error route (scripts/error_route.py):
each form that bypasses it is found, the forms of the route pass."""

from __future__ import annotations

import importlib.util
import sys
from pathlib import Path

import pytest

_REPO = Path(__file__).resolve().parents[2]


def _load_check():
    spec = importlib.util.spec_from_file_location(
        "_pavix_error_route", _REPO / "scripts" / "error_route.py"
    )
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module
    spec.loader.exec_module(module)
    return module


check = _load_check()


@pytest.mark.parametrize(
    "line",
    [
        'PyErr_SetString(PyExc_ValueError, "bad");',
        'PyErr_Format(PyExc_TypeError, "got %s", name);',
        "PyErr_SetObject(PyExc_KeyError, key);",
        "PyErr_SetNone(cls);",
        "PyErr_NoMemory();",
        "PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path);",
        'PyErr_WarnEx(PyExc_UserWarning, "careful", 1);',
        'if (!ok) throw nb::value_error("bad");',
        'throw nanobind::type_error("bad");',
        "throw nb::python_error();",
        "  if (failed)  throw   nb::index_error();",
    ],
)
def test_a_form_that_bypasses_the_route_fails_the_check(tmp_path, capsys, line):
    source = tmp_path / "bind.cpp"
    source.write_text(f"void f() {{\n  {line}\n}}\n", encoding="utf-8")
    assert check.main([str(tmp_path)]) == 1
    assert f"{source}:2:" in capsys.readouterr().out


@pytest.mark.parametrize(
    "line",
    [
        'pavix::throw_error(pavix::ErrorCode::value_below_minimum, "batch_size", 1);',
        "py::set_error(ErrorCode::object_expected, expected, name);",
        "if (!value) pavix::py::throw_pending();",
        "if (PyErr_Occurred()) pavix::py::throw_pending();",
        "PyErr_Clear();",
        "} catch (nb::python_error& error) {",
        "throw;",
        "// a comment may name PyErr_SetString( and throw nb::value_error",
    ],
)
def test_the_forms_of_the_route_pass(tmp_path, line):
    (tmp_path / "bind.hpp").write_text(f"void f() {{\n  {line}\n}}\n", encoding="utf-8")
    assert check.main([str(tmp_path)]) == 0


def test_the_check_covers_every_binding_folder():
    folders = {
        str(path.relative_to(_REPO))
        for path in (_REPO / "cpp").glob("*/*")
        if path.is_dir() and path.name in ("bindings", "extension", "record_binding")
    }
    assert folders == set(check.BINDING_FOLDERS)
