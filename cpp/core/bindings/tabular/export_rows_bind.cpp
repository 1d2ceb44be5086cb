// pavixcore.tabular_export: the rows of the tabular export layout, one unit at a time for
// pavix.tabular.export_record, or a whole document written as CSV into the atomic output's
// descriptor.
#include <nanobind/nanobind.h>

#include <string_view>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/tabular/row_projection.hpp"
#include "exporters/csv_output.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::tabular::binding {
namespace {

nb::list project_row(nb::handle columns, bool status_from_targets, nb::handle unit_id,
                     nb::handle unit) {
  RowProjection projection(columns, status_from_targets);
  nb::list cells;
  for (const std::string_view cell : projection.project(pavix::py::utf8_view(unit_id), unit.ptr()))
    cells.append(pavix::py::to_str(cell));
  return cells;
}

// The header row (none: no header) and one row per (unit id, Data) pair of `items`, which is
// closed on every path; `cancellation` is tested before each unit.
void write_csv(int descriptor, nb::handle header, nb::handle columns, bool status_from_targets,
               nb::handle items, nb::object cancellation) {
  RowProjection projection(columns, status_from_targets);
  exporters::CsvRowWriter writer(descriptor);
  if (!header.is_none()) {
    std::vector<std::string_view> cells;
    for (nb::handle name : header) cells.push_back(pavix::py::utf8_view(name));
    writer.add_row(cells);
  }
  exporters::binding::for_each_unit(items,
                                    exporters::binding::cancellation_check(std::move(cancellation)),
                                    [&](std::string_view unit_id, nb::handle unit) {
                                      writer.add_row(projection.project(unit_id, unit.ptr()));
                                    });
  writer.finish();
}

}  // namespace
}  // namespace pavix::tabular::binding

PAVIX_BINDINGS(tabular_export) {
  namespace binding = pavix::tabular::binding;
  nb::module_ sub = m.def_submodule("tabular_export", "Rows of the tabular export layout");
  sub.def("project_row", &binding::project_row, nb::arg("columns"), nb::arg("status_from_targets"),
          nb::arg("unit_id"), nb::arg("unit"));
  sub.def("write_csv", &binding::write_csv, nb::arg("descriptor"), nb::arg("header").none(),
          nb::arg("columns"), nb::arg("status_from_targets"), nb::arg("items"),
          nb::arg("cancellation").none());
}
