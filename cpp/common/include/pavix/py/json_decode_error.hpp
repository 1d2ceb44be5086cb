// Raising the interpreter's json.JSONDecodeError: a ValueError that carries the document
// and a position besides its message, so callers can show where a JSON text went wrong.
#pragma once

#include <Python.h>

namespace pavix::py {

// Sets json.JSONDecodeError(message, document, position) as the current exception (or the
// error of importing json). `message` is UTF-8.
inline void set_json_decode_error(const char* message, PyObject* document, Py_ssize_t position) {
  static PyObject* error_class = nullptr;  // json.JSONDecodeError, kept for the process
  if (!error_class) {
    PyObject* json = PyImport_ImportModule("json");
    error_class = json ? PyObject_GetAttrString(json, "JSONDecodeError") : nullptr;
    Py_XDECREF(json);
    if (!error_class) return;
  }
  PyObject* error = PyObject_CallFunction(error_class, "sOn", message, document, position);
  if (!error) return;
  PyErr_SetObject(error_class, error);
  Py_DECREF(error);
}

}  // namespace pavix::py
