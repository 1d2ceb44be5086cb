// Closing what binding code was given to read: lazy sequences and readers are closed through
// their close() when they have one, and an error that is in flight while they are closed is
// kept aside and raised again afterwards, as a `finally` clause would have it.
#pragma once

#include <nanobind/nanobind.h>

#include <utility>

namespace pavix::py {

// Calls `candidate.close()` when the object has a close attribute and ignores its result;
// an object without one is left alone. Errors of close() propagate (as python_error).
inline void close_if_closable(nanobind::handle candidate) {
  static PyObject* const close_name = PyUnicode_InternFromString("close");
  PyObject* close = PyObject_GetAttr(candidate.ptr(), close_name);
  if (!close) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw nanobind::python_error();
    PyErr_Clear();
    return;
  }
  PyObject* result = PyObject_CallNoArgs(close);
  Py_DECREF(close);
  if (!result) throw nanobind::python_error();
  Py_DECREF(result);
}

// The interpreter's exception as a normalized (type, value, traceback), taken out of the
// error indicator; restored or released by its owner.
struct PendingError {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;

  static PendingError fetch() {
    PendingError error;
    PyErr_Fetch(&error.type, &error.value, &error.traceback);
    PyErr_NormalizeException(&error.type, &error.value, &error.traceback);
    if (error.traceback) PyException_SetTraceback(error.value, error.traceback);
    return error;
  }
  // Sets it as the current exception again; the object no longer owns it.
  void restore() {
    PyErr_Restore(std::exchange(type, nullptr), std::exchange(value, nullptr),
                  std::exchange(traceback, nullptr));
  }
  PendingError() = default;
  PendingError(const PendingError&) = delete;
  PendingError& operator=(const PendingError&) = delete;
  PendingError(PendingError&& other) noexcept
      : type(std::exchange(other.type, nullptr)),
        value(std::exchange(other.value, nullptr)),
        traceback(std::exchange(other.traceback, nullptr)) {}
  ~PendingError() {
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
  }
};

}  // namespace pavix::py
