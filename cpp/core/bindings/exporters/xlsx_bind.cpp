// pavixcore.exporters_xlsx: a document's units as the rows of the tabular export layout in an
// XLSX workbook, or the header-only workbook of a document without units, both into the
// atomic output, which the write borrows from its first unit to its last byte.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/tabular/row_projection.hpp"
#include "exporters/xlsx_output.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

std::vector<std::string> texts_of(nb::handle sequence) {
  std::vector<std::string> texts;
  for (nb::handle item : sequence) texts.push_back(pavix::py::utf8_copy(item));
  return texts;
}

// The header row (when the tabular export options `options` write one) and one row per (unit id,
// Data) pair of `items`, which is closed on every path; `cancellation` is tested before each unit
// and between the chunks of the packing. A document without units gets the header-only
// workbook. `output` is the atomic output's object (or a set's descriptor): nothing can discard
// it while the rows go into it.
void write_units(nb::handle output, nb::handle fieldnames, nb::handle options, nb::handle columns,
                 bool status_from_targets, nb::handle document_locale, nb::handle items,
                 nb::object cancellation) {
  const pavix::io::binding::WriterTarget target(output);
  const int descriptor = target.descriptor();
  const bool write_header = pavix::tabular::binding::writes_header(options);
  const std::vector<std::string> names = texts_of(fieldnames);
  pavix::tabular::binding::RowProjection projection(columns, status_from_targets, document_locale);
  std::optional<pavix::exporters::XlsxRowWriter> writer;
  pavix::exporters::binding::for_each_unit(
      items, pavix::exporters::binding::cancellation_check(cancellation),
      [&](std::string_view unit_id, nb::handle unit) {
        const std::vector<std::string_view>& cells = projection.project(unit_id, unit.ptr());
        if (!writer) {
          writer.emplace();
          if (write_header) writer->add_row({names.begin(), names.end()});
        }
        writer->add_row(cells);
      });
  const pavix::exporters::CancellationCheck packing_check =
      pavix::exporters::binding::released_cancellation_check(std::move(cancellation));
  nb::gil_scoped_release released;
  if (writer) {
    writer->finish_into(descriptor, packing_check);
  } else {
    pavix::exporters::write_header_only_xlsx(descriptor,
                                             write_header ? names : std::vector<std::string>{});
  }
}

}  // namespace

PAVIX_BINDINGS(exporters_xlsx) {
  nb::module_ sub =
      pavix::bind::submodule(m, "exporters_xlsx", "XLSX workbooks of the tabular exporter");
  sub.def("write_units", &write_units, nb::arg("output"), nb::arg("fieldnames"), nb::arg("options"),
          nb::arg("columns"), nb::arg("status_from_targets"), nb::arg("document_locale").none(),
          nb::arg("items"), nb::arg("cancellation").none());
}
