// Checks of argument shapes before binding code reads into them, each raising the package's
// TypeError "<expected> object expected; got <type>". Every function returns or throws
// nanobind::python_error; results are strong references, safe while interpreter code runs.
#pragma once

#include <nanobind/nanobind.h>

#include <string>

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

// A list or tuple holding the items of `value` (any iterable), read with
// PySequence_Fast_GET_SIZE and PySequence_Fast_ITEMS: `value` itself when it is exactly a
// list or tuple, else a new list of its items. A list handed in is not copied, so interpreter
// code run meanwhile may change it (re-read its size, or take sequence_snapshot). Only a
// `value` that cannot be iterated is refused ("<expected> object expected; got <type>"); an
// error raised while its items are read travels on as it is. Bindings call it, not
// PySequence_Fast, whose message would be a text of their own written in place.
inline nanobind::object fast_sequence(nanobind::handle value, const char* expected = "sequence") {
  PyObject* object = value.ptr();
  if (PyList_CheckExact(object) || PyTuple_CheckExact(object)) return nanobind::borrow(value);
  const nanobind::object iterator = nanobind::steal(PyObject_GetIter(object));
  if (!iterator.is_valid()) {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw_pending();
    PyErr_Clear();
    throw_expected(expected, object);
  }
  PyObject* items = PySequence_List(iterator.ptr());
  if (!items) throw_pending();
  return nanobind::steal(items);
}

// The items of `value`, a sequence of texts named `argument` in messages, as fast_sequence
// gives them: a str itself and anything that is no sequence are refused with "<argument>:
// sequence of str object expected; got <type>", so a single text is never read as its
// characters. Each item is the caller's to read, and to refuse as "<argument>: str".
inline nanobind::object str_sequence(nanobind::handle value, const std::string& argument) {
  const std::string expected = argument + ": sequence of str";
  if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr()))
    throw_expected(expected.c_str(), value.ptr());
  return fast_sequence(value, expected.c_str());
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
