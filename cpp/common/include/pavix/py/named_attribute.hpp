// Attributes read and written through names made once as interned strs. The interpreter
// keeps interned strings alive, so a name held in a static outlives every call that uses it.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::py {

// A new reference to the interned str of `text`; raises the interpreter's error on failure.
inline PyObject* interned_name(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) throw_pending();
  return name;
}

// getattr(object, name); the attribute's error propagates.
inline nanobind::object attribute(nanobind::handle object, PyObject* name) {
  PyObject* value = PyObject_GetAttr(object.ptr(), name);
  if (!value) throw_pending();
  return nanobind::steal(value);
}

// getattr(object, name) for a name given as text; the attribute's error propagates.
inline Ref attribute(PyObject* object, const char* name) {
  Ref value(PyObject_GetAttrString(object, name));
  if (!value) throw_pending();
  return value;
}

// setattr(object, name, value); the setter's error propagates.
inline void set_attribute(nanobind::handle object, PyObject* name, nanobind::handle value) {
  if (PyObject_SetAttr(object.ptr(), name, value.ptr()) < 0) throw_pending();
}

}  // namespace pavix::py
