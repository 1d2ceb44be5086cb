// Setting an exception the caller hands over, as the interpreter's own `raise` does, for
// protocol code on the C API that returns its failure (a StopIteration carrying a value, an
// exception thrown into an awaitable, a refused argument raised again under its name). Code
// that throws uses `throw_object`; the system's own messages are rows of the error table,
// raised with `throw_error` or `set_error` (pavix/py/error_translation.hpp).
#pragma once

#include <Python.h>

namespace pavix::py {

// Sets the exception `type` raised with `value`: an instance of `type` is raised as it is,
// another value becomes the argument of `type`; with no value, `type` is called with none.
inline void raise_object(PyObject* type, PyObject* value) {
  if (value) {
    PyErr_SetObject(type, value);
  } else {
    PyErr_SetNone(type);
  }
}

}  // namespace pavix::py
