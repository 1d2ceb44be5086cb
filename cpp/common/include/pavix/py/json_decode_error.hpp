// Raising the interpreter's json.JSONDecodeError: a ValueError that carries the document
// and a position besides its message, so callers can show where a JSON text went wrong.
#pragma once

#include <Python.h>

#include "pavix/py/module_attribute.hpp"

namespace pavix::py {

// Sets json.JSONDecodeError(message, document, position) as the current exception (or the
// error of importing json). `message` is UTF-8.
inline void set_json_decode_error(const char* message, PyObject* document, Py_ssize_t position) {
  static const ModuleAttribute error_class{"json", "JSONDecodeError"};
  Ref cls = error_class.get();
  if (!cls) return;
  Ref error(PyObject_CallFunction(cls.get(), "sOn", message, document, position));
  if (error) PyErr_SetObject(cls.get(), error.get());
}

}  // namespace pavix::py
