// The one type-error format of the package: "<expected> object expected; got <type>".
#pragma once

#include <Python.h>

namespace pavix::py {

// The name of a value's type as the messages show it: "None" for None, the bare name for
// built-in types, the module-qualified name otherwise. Returns a new reference or null.
PyObject* type_display_name(PyObject* value);

// Sets the interpreter's TypeError "<expected> object expected; got <type of value>".
void raise_expected(const char* expected, PyObject* value);

}  // namespace pavix::py
