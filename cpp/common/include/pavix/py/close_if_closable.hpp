// Closing an object a caller handed over (an iterator, a reader, a stream) when it has a
// close(): its absence is no error, any error of close() itself propagates.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"

namespace pavix::py {

inline void close_if_closable(PyObject* object) {
  Ref method(PyObject_GetAttrString(object, "close"));
  if (!method) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
    PyErr_Clear();
    return;
  }
  Ref result(PyObject_CallNoArgs(method.get()));
  if (!result) throw_pending();
}

}  // namespace pavix::py
