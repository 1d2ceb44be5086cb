#include "pavix/py/type_check.hpp"

#include "pavix/py/pyref.hpp"

namespace pavix::py {

PyObject* type_display_name(PyObject* value) {
  if (value == Py_None) return PyUnicode_FromString("None");
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Ref qualname(PyObject_GetAttrString(type, "__qualname__"));
  if (!qualname) return nullptr;
  Ref module(PyObject_GetAttrString(type, "__module__"));
  if (!module) {
    PyErr_Clear();
    return qualname.release();
  }
  if (PyUnicode_Check(module.get()) &&
      PyUnicode_CompareWithASCIIString(module.get(), "builtins") == 0)
    return qualname.release();
  return PyUnicode_FromFormat("%S.%S", module.get(), qualname.get());
}

void raise_expected(const char* expected, PyObject* value) {
  Ref name(type_display_name(value));
  if (!name) return;
  PyErr_Format(PyExc_TypeError, "%s object expected; got %U", expected, name.get());
}

}  // namespace pavix::py
