// pavixcore.tabular_export: the rows of the tabular export layout, one unit at a time for
// pavix.tabular.export_record.
#include <nanobind/nanobind.h>

#include <string_view>

#include "bindings/tabular/row_projection.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

// A new projection is built for each call, so the column pairs are checked every time. The cells
// it returns are views into the projection and the unit, so they are copied into Python strings
// before the projection goes out of scope.
nb::list project_row(nb::handle columns, bool status_from_targets, nb::handle document_locale,
                     nb::handle unit_id, nb::handle unit) {
  RowProjection projection(columns, status_from_targets, document_locale);
  nb::list cells;
  for (const std::string_view cell : projection.project(pavix::py::utf8_view(unit_id), unit.ptr()))
    cells.append(pavix::py::to_str(cell));
  return cells;
}

}  // namespace
}  // namespace pavix::tabular::binding

PAVIX_BINDINGS(tabular_export) {
  namespace binding = pavix::tabular::binding;
  nb::module_ sub =
      pavix::bind::submodule(m, "tabular_export", "Rows of the tabular export layout");
  // `.none()` lets a document without a target locale pass None here.
  sub.def("project_row", &binding::project_row, nb::arg("columns"), nb::arg("status_from_targets"),
          nb::arg("document_locale").none(), nb::arg("unit_id"), nb::arg("unit"));
}
