#include "pavix/py/selected_target.hpp"

#include <nanobind/nanobind.h>

#include "pavix/py/named_attribute.hpp"

namespace pavix::py {

SelectedTarget selected_target(PyObject* unit, PyObject* locale) {
  static PyObject* const targets_name = interned_name("targets");
  static PyObject* const target_name = interned_name("target");
  static PyObject* const text_name = interned_name("text");
  SelectedTarget selected;
  Ref targets(PyObject_GetAttr(unit, targets_name));
  if (!targets) throw nanobind::python_error();
  if (PyDict_Check(targets.get())) {
    PyObject* entry = nullptr;
    if (locale && locale != Py_None) {
      entry = PyDict_GetItemWithError(targets.get(), locale);
      if (!entry && PyErr_Occurred()) throw nanobind::python_error();
    } else if (PyDict_GET_SIZE(targets.get()) == 1) {
      Py_ssize_t position = 0;
      PyDict_Next(targets.get(), &position, nullptr, &entry);
    }
    if (entry && entry != Py_None) selected.entry = Ref::borrow(entry);
  }
  selected.text = Ref(PyObject_GetAttr(selected.entry ? selected.entry.get() : unit,
                                       selected.entry ? text_name : target_name));
  if (!selected.text) throw nanobind::python_error();
  return selected;
}

}  // namespace pavix::py
