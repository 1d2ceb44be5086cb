// The core extension: every binding file registers itself (see binding_registry.hpp).
#include <nanobind/nanobind.h>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/error_translation.hpp"

NB_MODULE(pavixcore, m) {
  pavix::py::register_error_translation();
  pavix::bind::register_all(m);
}
