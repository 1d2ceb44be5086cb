// pavixcore.regen: what the regenerators of original files read through native code.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <string>

#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"
#include "regen/reader_unit_ids.hpp"

namespace nb = nanobind;

namespace {

// The reader's id rules, for Python code that keys records.
struct UnitIds {
  pavix::regen::ReaderUnitIds ids;

  bool claim(nb::handle candidate) { return ids.claim(pavix::py::utf8_view(candidate)); }
  std::string unique(nb::handle candidate) {
    return ids.unique(std::string(pavix::py::utf8_view(candidate)));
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
