#include "pavix/py/type_check.hpp"
#include "pavix/py/error_translation.hpp"

#include "pavix/py/pyref.hpp"

namespace pavix::py {
namespace {

// The attribute `name` of `type` when it is a real str (a metaclass can return anything,
// even a subclass whose __str__ runs code); null otherwise, with no exception set.
Ref text_attribute(PyObject* type, const char* name) {
  Ref value(PyObject_GetAttrString(type, name));
  if (!value || !PyUnicode_CheckExact(value.get())) {
    PyErr_Clear();
    return Ref();
  }
  return value;
}

}  // namespace

PyObject* type_display_name(PyObject* value) {
  if (value == Py_None) return PyUnicode_FromString("None");
  PyTypeObject* type = Py_TYPE(value);
  Ref qualname = text_attribute(reinterpret_cast<PyObject*>(type), "__qualname__");
  // The interpreter's own record of the name, when the class reports none that is a str.
  if (!qualname) qualname = Ref(PyUnicode_FromString(type->tp_name));
  if (!qualname) return nullptr;
  Ref module = text_attribute(reinterpret_cast<PyObject*>(type), "__module__");
  if (!module || PyUnicode_CompareWithASCIIString(module.get(), "builtins") == 0)
    return qualname.release();
  return PyUnicode_FromFormat("%U.%U", module.get(), qualname.get());
}

void raise_expected(const char* expected, PyObject* value) {
  Ref name(type_display_name(value));
  if (!name) return;
  set_error(ErrorCode::object_expected, expected, message_text(name.get()));
}

}  // namespace pavix::py
