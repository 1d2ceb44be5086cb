// Turning the C API's "null with an exception set" into nanobind's exception, so binding
// code reads straight through, and the checked field read for nanobind code.
#pragma once

#include <nanobind/nanobind.h>

#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"

namespace pavix::py {

// Takes ownership of a new reference; throws when it is null.
inline nanobind::object checked(PyObject* new_reference) {
  if (!new_reference) throw nanobind::python_error();
  return nanobind::steal(new_reference);
}

inline nanobind::object checked(Ref reference) {
  return checked(reference.release());
}

// Field `index` of a record (see record::checked_field), as a strong reference.
inline nanobind::object read_field(nanobind::handle record, size_t index) {
  return checked(record::checked_field(record.ptr(), index));
}

}  // namespace pavix::py
