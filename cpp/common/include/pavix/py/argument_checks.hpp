// Checks of argument shapes before binding code reads into them, each raising the package's
// TypeError "<expected> object expected; got <type>". Every function returns or throws
// nanobind::python_error; results are strong references, safe while interpreter code runs.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/type_check.hpp"

namespace pavix::py {

[[noreturn]] inline void throw_expected(const char* expected, PyObject* value) {
  raise_expected(expected, value);
  throw_pending();
}

// `value` is exactly of class `cls` (no subclass).
inline void expect_exact(PyObject* value, PyObject* cls, const char* expected) {
  if (reinterpret_cast<PyObject*>(Py_TYPE(value)) != cls) throw_expected(expected, value);
}

inline void expect_str(nanobind::handle value, const char* expected = "str") {
  if (!PyUnicode_Check(value.ptr())) throw_expected(expected, value.ptr());
}

inline void expect_dict(nanobind::handle value, const char* expected = "dict") {
  if (!PyDict_Check(value.ptr())) throw_expected(expected, value.ptr());
}

// A list or tuple holding the items of `value` (any sequence), as a new object: its items
// stay alive while it is held, whatever interpreter code does to `value` meanwhile. Read it
// with PySequence_Fast_GET_SIZE and PySequence_Fast_ITEMS.
inline nanobind::object fast_sequence(nanobind::handle value, const char* expected = "sequence") {
  PyObject* sequence = PySequence_Fast(value.ptr(), "");
  if (!sequence) {
    PyErr_Clear();
    throw_expected(expected, value.ptr());
  }
  return nanobind::steal(sequence);
}

// A tuple of the items of `value` (any iterable) whose items stay alive while it is held:
// unlike a list returned by fast_sequence, interpreter code cannot empty it.
inline nanobind::tuple sequence_snapshot(nanobind::handle value,
                                         const char* expected = "sequence") {
  PyObject* tuple = PySequence_Tuple(value.ptr());
  if (!tuple) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw_pending();
    PyErr_Clear();
    throw_expected(expected, value.ptr());
  }
  return nanobind::steal<nanobind::tuple>(tuple);
}

// A private copy of a dict's items as a tuple of (key, value) pairs, in the dict's order:
// every key and value stays alive while it is held, even if interpreter code (a key's
// __hash__ or __eq__) changes the dict.
inline nanobind::tuple dict_items_snapshot(nanobind::handle value, const char* expected = "dict") {
  expect_dict(value, expected);
  PyObject* items = PyDict_Items(value.ptr());
  if (!items) throw_pending();
  nanobind::object list = nanobind::steal(items);
  PyObject* tuple = PyList_AsTuple(items);
  if (!tuple) throw_pending();
  return nanobind::steal<nanobind::tuple>(tuple);
}

// `value` is a tuple of exactly `size` items (checked before any item is read).
inline void expect_tuple_of_size(nanobind::handle value, Py_ssize_t size, const char* expected) {
  if (!PyTuple_Check(value.ptr()) || PyTuple_GET_SIZE(value.ptr()) != size)
    throw_expected(expected, value.ptr());
}

}  // namespace pavix::py
