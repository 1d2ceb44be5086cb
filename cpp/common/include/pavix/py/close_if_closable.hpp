// Closing an object a caller handed over (an iterator, a reader, a stream) when it has a
// close(): its absence is no error, any error of close() itself propagates.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/py/pyref.hpp"

namespace pavix::py {

inline void close_if_closable(PyObject* object) {
  Ref method(PyObject_GetAttrString(object, "close"));
  if (!method) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw nanobind::python_error();
    PyErr_Clear();
    return;
  }
  Ref result(PyObject_CallNoArgs(method.get()));
  if (!result) throw nanobind::python_error();
}

}  // namespace pavix::py
