// Turning the C API's "null with an exception set" into nanobind's exception, so binding
// code reads straight through, and the checked field read for nanobind code.
#pragma once

#include <nanobind/nanobind.h>

#include <memory>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"

namespace pavix::py {

// Takes ownership of a new reference; throws when it is null.
inline nanobind::object checked(PyObject* new_reference) {
  if (!new_reference) throw_pending();
  return nanobind::steal(new_reference);
}

inline nanobind::object checked(Ref reference) {
  return checked(reference.release());
}

// The same for code that holds plain C API references.
inline Ref checked_ref(PyObject* new_reference) {
  if (!new_reference) throw_pending();
  return Ref(new_reference);
}

// Field `index` of a record (see record::checked_field), as a strong reference.
inline nanobind::object read_field(nanobind::handle record, size_t index) {
  return checked(record::checked_field(record.ptr(), index));
}

// The value of `key` in `dict` as a strong reference, or an empty object when it is absent.
// A key's __hash__ or __eq__ may run and change the dict; the value is held before any other
// interpreter code can run.
inline nanobind::object dict_lookup(nanobind::handle dict, nanobind::handle key) {
  PyObject* value = PyDict_GetItemWithError(dict.ptr(), key.ptr());
  if (!value) {
    if (PyErr_Occurred()) throw_pending();
    return nanobind::object();
  }
  return nanobind::borrow(value);
}

// The current value of a module attribute (a class), as a strong reference.
inline nanobind::object current_value(const ModuleAttribute& attribute) {
  return checked(attribute.get());
}

// The current members of an enumeration; the snapshot keeps them alive while held.
inline std::shared_ptr<const EnumMembers::Snapshot> current_members(const EnumMembers& members) {
  auto snapshot = members.current();
  if (!snapshot) throw_pending();
  return snapshot;
}

}  // namespace pavix::py
