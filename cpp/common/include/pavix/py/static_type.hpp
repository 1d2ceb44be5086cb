// A type object defined in binding code rather than by nanobind.
#pragma once

#include <Python.h>

namespace pavix::py {

// Every slot empty (the caller sets the ones its type needs) and the header the interpreter
// gives a static type (a reference held for the process: one handed out and dropped never
// frees it). Written apart from the slots, which the header's macro leaves unnamed.
inline PyTypeObject static_type_object() {
  PyTypeObject type{};
  type.ob_base = PyVarObject{PyObject_HEAD_INIT(nullptr) 0};
  return type;
}

}  // namespace pavix::py
