// pavixcore.csv_regen: the native side of CSV regeneration. Python resolves the layout from
// the first row; the rows are read, keyed, filled and written here without the interpreter
// lock, which is taken once per batch to ask the run's unit replacements for its texts.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <optional>
#include <string>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/regen/unit_replacements.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "regen/csv_rewrite.hpp"

namespace nb = nanobind;

namespace {

// Its methods run without the interpreter lock, so another thread may call one meanwhile:
// each borrows the regeneration ("Already borrowed") rather than share its reader.
class CsvRegeneration : public pavix::regen::CsvRegeneration {
 public:
  using pavix::regen::CsvRegeneration::CsvRegeneration;
  pavix::py::BorrowFlag borrow;
};

using Busy = pavix::py::BorrowFlag::Exclusive;

}  // namespace

PAVIX_BINDINGS(csv_regen) {
  nb::module_ sub = pavix::bind::submodule(m, "csv_regen", "Regeneration of CSV sheets");
  nb::class_<CsvRegeneration>(sub, "CsvRegeneration")
      .def(
          "__init__",
          [](CsvRegeneration* self, nb::handle original) {
            const std::string path = pavix::py::utf8_copy(original);
            pavix::py::run_released([&] { new (self) CsvRegeneration(path); });
          },
          nb::arg("original"))
      .def("first_row",
           [](CsvRegeneration& self) {
             const Busy busy(self.borrow);
             return pavix::py::run_released([&] { return self.first_row(); });
           })
      .def(
          "write_units",
          [](CsvRegeneration& self, nb::handle output, bool skip_header, long long id_column,
             std::vector<long long> columns, pavix::regen::UnitReplacements& units,
             nb::tuple locales, long long status_column, nb::handle cancellation) {
            if (locales.size() != columns.size())
              pavix::throw_error(pavix::ErrorCode::one_locale_per_target_column);
            const Busy busy(self.borrow);
            const Busy walking(units.borrow());
            const pavix::io::binding::WriterTarget into(output);
            // A row that takes an unfinished translation gets the status cell that reads back
            // as not done, after its target cells.
            const bool marks_status = status_column >= 0;
            if (marks_status) columns.push_back(status_column);
            const pavix::regen::CsvRowPlan plan{skip_header, id_column, std::move(columns)};
            const std::function<void()> poll =
                pavix::exporters::binding::cancellation_check(nb::borrow(cancellation));
            std::vector<nb::handle> row_locales(locales.begin(), locales.end());
            const pavix::regen::CsvBatchTargets targets =
                [&](const std::vector<std::string>& unit_ids,
                    std::vector<std::optional<std::string>>& texts) {
                  nb::gil_scoped_acquire acquired;
                  poll();
                  std::size_t at = 0;
                  for (const std::string& unit_id : unit_ids) {
                    std::optional<std::string> status;
                    for (nb::handle locale : row_locales) {
                      std::string unfinished;
                      texts[at] = units.replacement_text(unit_id, locale.ptr(), nullptr,
                                                         marks_status ? &unfinished : nullptr);
                      if (!status && !unfinished.empty() && !texts[at]->empty())
                        status = std::move(unfinished);
                      ++at;
                    }
                    if (marks_status) texts[at++] = std::move(status);
                  }
                };
            pavix::py::run_released([&] { self.write(into.descriptor(), plan, targets); });
          },
          nb::arg("output"), nb::arg("skip_header"), nb::arg("id_column"), nb::arg("columns"),
          nb::arg("units"), nb::arg("locales"), nb::arg("status_column"),
          nb::arg("cancellation").none());
}
