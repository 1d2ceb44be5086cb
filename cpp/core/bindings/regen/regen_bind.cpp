// pavixcore.regen: the submodule the regenerators' native entry points live in.
#include <nanobind/nanobind.h>

#include "pavix/py/binding_registry.hpp"

namespace nb = nanobind;

PAVIX_BINDINGS(regen) {
  pavix::bind::submodule(m, "regen", "Regeneration of original files");
}
