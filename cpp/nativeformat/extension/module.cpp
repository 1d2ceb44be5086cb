// The native format extension: every binding file registers itself.
#include <nanobind/nanobind.h>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"

NB_MODULE(_nativeformat, m) {
  pavix::py::register_error_translation();
  pavix::bind::register_all(m);
}
