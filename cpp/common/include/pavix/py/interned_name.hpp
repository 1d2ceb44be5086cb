// Attribute and key names made once as interned strs. The interpreter keeps interned strings
// alive, so a name held in a static outlives every call that uses it.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

namespace pavix::py {

// A new reference to the interned str of `text`; raises the interpreter's error on failure.
inline PyObject* interned_name(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) throw nanobind::python_error();
  return name;
}

}  // namespace pavix::py
