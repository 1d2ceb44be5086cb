/*
 * Calls an optional Python method on a source, so sources without it need no special handling by
 * the caller.
 */
#include "bindings/parsers/source_closing.hpp"

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"

namespace nb = nanobind;

namespace pavix::parsers::bindings {

void close_if_closable(nb::handle source) {
  static PyObject* const close_name = PyUnicode_InternFromString("close");
  PyObject* close = PyObject_GetAttr(source.ptr(), close_name);
  if (!close) {
    // An error other than AttributeError, raised by the lookup itself, must reach the caller.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) pavix::py::throw_pending();
    PyErr_Clear();
    return;
  }
  pavix::py::checked(PyObject_CallNoArgs(nb::steal(close).ptr()));
}

}  // namespace pavix::parsers::bindings
