// pavixcore.regen_units: the translations a regeneration writes, by unit id. The rewriters
// ask it natively, row by row; Python holds one object per run.
#include <nanobind/nanobind.h>

#include "bindings/regen/unit_replacements.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"

namespace nb = nanobind;
using pavix::py::BorrowFlag;
using pavix::regen::UnitReplacements;

namespace {

// Hands the reference that the Ref owns over to nanobind: release() gives it up and steal() adopts
// it, so the count stays unchanged. Using borrow() here instead would leak one reference per call.
nb::object returned(pavix::py::Ref value) {
  return nb::steal(value.release());
}

}  // namespace

PAVIX_BINDINGS(regen_units) {
  nb::module_ sub =
      pavix::bind::submodule(m, "regen_units", "Translations of a regeneration by unit id");
  // The getters "applied" and "missed" take no borrow, so they stay readable while a rewriter
  // holds this object; the methods that look up, watch or close do take one.
  nb::class_<UnitReplacements>(sub, "UnitReplacements")
      .def(
          "__init__",
          [](UnitReplacements* self, nb::handle document, nb::handle resolve_placeholders) {
            // nanobind passes storage that is allocated but not yet constructed, hence the
            // placement new.
            new (self) UnitReplacements(document.ptr(), resolve_placeholders.ptr());
          },
          nb::arg("document"), nb::arg("resolve_placeholders"))
      .def("__enter__", [](nb::handle self) { return nb::borrow(self); })
      .def("__exit__",
           [](UnitReplacements& self, nb::args) {
             // The XLIFF, TMX and XLSX writers hold this same flag for their whole run, so a close
             // arriving from interpreter code or another thread meanwhile is refused, not carried
             // out under them.
             const BorrowFlag::Exclusive busy(self.borrow());
             self.close();
           })
      .def(
          "get",
          [](UnitReplacements& self, nb::str unit_id, nb::handle) {
            // The locale is accepted but ignored: get("7", "de") and get("7") both return the unit
            // itself. Text chosen for a locale comes from "replacement".
            const BorrowFlag::Exclusive busy(self.borrow());
            return returned(self.unit(unit_id.ptr()));
          },
          nb::arg("unit_id"), nb::arg("locale").none() = nb::none())
      .def(
          "replacement",
          [](UnitReplacements& self, nb::str unit_id, nb::handle locale) {
            // The guard outlives the return expression, so the lookup and the handover of its
            // result both happen under the borrow.
            const BorrowFlag::Exclusive busy(self.borrow());
            return returned(self.replacement(unit_id.ptr(), locale.ptr()));
          },
          nb::arg("unit_id"), nb::arg("locale").none())
      .def(
          "first_translated",
          [](UnitReplacements& self, nb::handle locale) {
            const BorrowFlag::Exclusive busy(self.borrow());
            return returned(self.first_translated(locale.ptr()));
          },
          nb::arg("locale").none())
      .def(
          "watch_placement",
          [](UnitReplacements& self, nb::handle locales) {
            const BorrowFlag::Exclusive busy(self.borrow());
            self.watch_placement(locales.ptr());
          },
          nb::arg("locales"))
      .def("watch_each_locale",
           [](UnitReplacements& self) {
             const BorrowFlag::Exclusive busy(self.borrow());
             self.watch_each_locale();
           })
      .def("first_unplaced",
           [](UnitReplacements& self) {
             const BorrowFlag::Exclusive busy(self.borrow());
             return returned(self.first_unplaced());
           })
      .def_prop_ro("applied", &UnitReplacements::applied)
      .def_prop_ro("missed", &UnitReplacements::missed)
      .def("close", [](UnitReplacements& self) {
        // Leaving a with block whose body already called this runs close() a second time through
        // __exit__.
        const BorrowFlag::Exclusive busy(self.borrow());
        self.close();
      });
}
