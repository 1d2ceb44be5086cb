// pavixcore.exporters_csv: a document written as rows of the tabular export layout into the
// atomic output's descriptor. Units are read a batch at a time with the interpreter lock
// held; a unit holding tag records is read as its record and resolved or literalized from it,
// and the rows are encoded, without the lock.
#include <nanobind/nanobind.h>

#include <optional>
#include <string_view>
#include <vector>

#include "bindings/exporters/projected_unit.hpp"
#include "bindings/exporters/unit_batches.hpp"
#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/tabular/row_projection.hpp"
#include "exporters/csv_output.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

namespace ex = pavix::exporters;
using pavix::tabular::binding::RowParts;
using pavix::tabular::binding::RowProjection;

// One unit of a batch: its parts viewing the interpreter's strings the batch holds, or its
// record, whose parts are taken once it is projected.
struct PendingRow {
  std::string_view unit_id;
  RowParts parts;
  std::optional<pavix::unit::UnitRecord> record;
  // Its codes that are still packed, read where they lie when it is projected.
  pavix::nativeformat::PackedCodes packed;
};

// The header row of `fieldnames` (when the tabular export options `options` write one) and
// one row per (unit id, Data) pair of `items`, its placeholders resolved (`resolve`) or
// literalized; `cancellation` is tested before each unit is read.
void write_csv(nb::handle output, nb::handle fieldnames, nb::handle options, nb::handle columns,
               bool status_from_targets, nb::handle document_locale, nb::handle items, bool resolve,
               nb::object cancellation) {
  const pavix::io::binding::WriterTarget into(output);
  RowProjection projection(columns, status_from_targets, document_locale);
  ex::CsvRowWriter writer(into.descriptor());
  if (pavix::tabular::binding::writes_header(options)) {
    std::vector<std::string_view> cells;
    for (nb::handle name : fieldnames) cells.push_back(pavix::py::utf8_view(name));
    writer.add_row(cells);
  }
  const ex::CancellationCheck check = ex::binding::cancellation_check(std::move(cancellation));
  ex::binding::UnitBatches<PendingRow> batches;
  batches.run(
      items,
      [&](PyObject* item, PendingRow& row) {
        const auto [unit_id, unit] = ex::expect_unit_pair(item);
        row.record = ex::record_to_project(unit, row.packed);
        check();
        row.unit_id = pavix::py::utf8_view(unit_id);
        if (!row.record) projection.read_parts(row.unit_id, unit, row.parts, batches.held());
      },
      [&](PendingRow& row) {
        if (row.record) {
          ex::project_record(*row.record, row.packed, resolve, row.unit_id);
          projection.record_parts(row.unit_id, *row.record, row.parts);
        }
        writer.add_row(projection.cells(row.unit_id, row.parts));
      });
  pavix::py::run_released([&] { writer.finish(); });
}

}  // namespace

PAVIX_BINDINGS(exporters_csv) {
  nb::module_ sub = pavix::bind::submodule(m, "exporters_csv", "CSV files of the tabular exporter");
  sub.def("write_csv", &write_csv, nb::arg("output"), nb::arg("fieldnames"), nb::arg("options"),
          nb::arg("columns"), nb::arg("status_from_targets"), nb::arg("document_locale").none(),
          nb::arg("items"), nb::arg("resolve"), nb::arg("cancellation").none());
}
