#include "pavix/py/selected_target.hpp"
#include "pavix/py/error_translation.hpp"

#include <nanobind/nanobind.h>

#include "pavix/py/record.hpp"
#include "pavix/py/record_field.hpp"

namespace pavix::py {

namespace {

// Read from the records' storage: a getter would make each unit's unread targets dict and
// hand the unit back to the cycle collector, which then walks the whole document; and the
// unit's inline codes stay unmade.
const record::NativeFields kDataFields{"Data", {"targets", "target"}};
const record::NativeFields kTargetFields{"TargetData", {"text"}};

PyObject* empty_dict() {
  static PyObject* const dict = PyDict_New();
  return dict;
}

}  // namespace

SelectedTarget selected_target(PyObject* unit, PyObject* locale) {
  static const RecordField targets_field("targets", kDataFields, 0, empty_dict());
  static const RecordField target_field("target", kDataFields, 1);
  static const RecordField text_field("text", kTargetFields, 0);
  SelectedTarget selected;
  Ref targets = targets_field.read_keeping_deferred(unit);
  if (PyDict_Check(targets.get())) {
    PyObject* entry = nullptr;
    if (locale && locale != Py_None) {
      entry = PyDict_GetItemWithError(targets.get(), locale);
      if (!entry && PyErr_Occurred()) pavix::py::throw_pending();
    } else if (PyDict_GET_SIZE(targets.get()) == 1) {
      Py_ssize_t position = 0;
      PyDict_Next(targets.get(), &position, nullptr, &entry);
    }
    if (entry && entry != Py_None) selected.entry = Ref::borrow(entry);
  }
  selected.text = selected.entry ? text_field.read_keeping_deferred(selected.entry.get())
                                 : target_field.read_keeping_deferred(unit);
  return selected;
}

}  // namespace pavix::py
