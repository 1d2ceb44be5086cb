#include "interchange_error.hpp"

#include <nanobind/nanobind.h>

#include "pavix/common/errors.hpp"

namespace pavix::nativeformat {

void raise_interchange_error(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const OSError& e) {
    PyErr_SetObject(PyExc_OSError, nanobind::str(e.what()).ptr());
    throw nanobind::python_error();
  }
}

}  // namespace pavix::nativeformat
