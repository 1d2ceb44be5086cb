// pavixcore.regen: what the regenerators of original files read through native code.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <string>

#include "pavix/common/errors.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"
#include "unit_ids/registry.hpp"

namespace nb = nanobind;

namespace {

// The unit ids a reader hands out, in the order it meets them: a repeated id gets the
// reader's "#N" suffix, so a rewrite keys its records exactly as the import keyed them.
struct UnitIds {
  pavix::unit_ids::UnitIdRegistry registry;

  // Registers `candidate`; false when it was registered before.
  bool claim(nb::handle candidate) {
    auto registered = registry.register_unit_id(pavix::py::utf8_view(candidate), 2);
    if (!registered.ok()) {
      throw pavix::OSError(registered.error().error_number.value_or(0), registered.error().text());
    }
    return !registered.value().already_present;
  }

  std::string unique(nb::handle candidate) {
    auto id =
        pavix::unit_ids::unique_unit_id(registry, std::string(pavix::py::utf8_view(candidate)));
    if (!id.ok()) throw pavix::OSError(id.error().error_number.value_or(0), id.error().text());
    return std::move(id.value());
  }
};

}  // namespace

PAVIX_BINDINGS(regen) {
  nb::module_ sub = m.def_submodule("regen", "Regeneration of original files");
  nb::class_<UnitIds>(sub, "UnitIds")
      .def(nb::init<>())
      .def("claim", &UnitIds::claim, nb::arg("candidate"))
      .def("unique", &UnitIds::unique, nb::arg("candidate"));
}
