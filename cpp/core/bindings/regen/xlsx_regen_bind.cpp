// pavixcore.xlsx_regen: the native side of XLSX regeneration. Python resolves the layout;
// the texts of the target columns come from the run's unit replacements (or, for a caller
// of its own, a Python callable asked row by row); everything per member, row and cell runs
// here.
#include <nanobind/nanobind.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/regen/unit_replacements.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/text.hpp"
#include "regen/xlsx_regen.hpp"

namespace nb = nanobind;
namespace xlsx = pavix::regen::xlsx;

namespace {

// `status`: the plan's status column, if it has one, goes after its target columns.
std::optional<xlsx::RowPlan> plan_of(nb::handle plan, bool status = false) {
  if (plan.is_none()) return std::nullopt;
  xlsx::RowPlan made;
  made.skip_header = nb::cast<bool>(plan.attr("skip_header"));
  made.id_column = nb::cast<long long>(plan.attr("id_column"));
  for (nb::handle column : plan.attr("columns"))
    made.columns.push_back(nb::cast<long long>(column));
  if (status) {
    const long long status_column = nb::cast<long long>(plan.attr("status_column"));
    if (status_column >= 0) made.columns.push_back(status_column);
  }
  return made;
}

// The regeneration of one workbook. Its writing asks interpreter code for the texts and
// for cancellation, which lets other threads in: every method and close() borrow it, so a
// close() from another thread meanwhile is refused ("Already borrowed") instead of closing
// the shared-string store under the writing. Once closed (between two calls), every method
// names the regeneration as closed instead of working on over a closed store.
class Regeneration : public xlsx::XlsxRegeneration {
 public:
  using xlsx::XlsxRegeneration::XlsxRegeneration;
  pavix::py::BorrowFlag borrow;
  bool closed = false;
};

// Holds the regeneration for a method, which a closed one refuses.
class Busy {
 public:
  explicit Busy(Regeneration& regeneration) : busy_(regeneration.borrow) {
    if (regeneration.closed) pavix::throw_error(pavix::ErrorCode::xlsx_regeneration_closed);
  }

 private:
  pavix::py::BorrowFlag::Exclusive busy_;
};

}  // namespace

PAVIX_BINDINGS(xlsx_regen) {
  nb::module_ sub = pavix::bind::submodule(m, "xlsx_regen", "Regeneration of XLSX workbooks");
  sub.def(
      "validate_member_name",
      [](nb::handle name) { xlsx::validate_member_name(pavix::py::utf8_view(name)); },
      nb::arg("name"));
  nb::class_<Regeneration>(sub, "XlsxRegeneration")
      .def(
          "__init__",
          [](Regeneration* self, const std::string& original, nb::handle sheet_name,
             long long sheet_index, nb::handle cancellation) {
            new (self) Regeneration(
                original, pavix::py::utf8_view(sheet_name), sheet_index,
                pavix::exporters::binding::cancellation_check(nb::borrow(cancellation)));
          },
          nb::arg("original"), nb::arg("sheet_name"), nb::arg("sheet_index"),
          nb::arg("cancellation").none())
      .def_prop_ro("worksheet_name",
                   [](Regeneration& self) {
                     const pavix::py::BorrowFlag::Shared reading(self.borrow);
                     if (self.closed)
                       pavix::throw_error(pavix::ErrorCode::xlsx_regeneration_closed);
                     return self.worksheet().name;
                   })
      .def("first_row",
           [](Regeneration& self) {
             const Busy busy(self);
             return self.first_row();
           })
      .def(
          "write",
          [](Regeneration& self, nb::handle output, nb::handle plan, nb::handle targets) {
            const Busy busy(self);
            const pavix::io::binding::WriterTarget into(output);
            const std::optional<xlsx::RowPlan> row_plan = plan_of(plan);
            const xlsx::RowTargets row_targets =
                [&targets](const std::string& unit_id,
                           std::vector<std::optional<std::string>>& texts) {
                  nb::object answer = targets(nb::str(unit_id.data(), unit_id.size()));
                  std::size_t at = 0;
                  for (nb::handle text : answer) {
                    if (at == texts.size()) break;
                    if (!text.is_none()) texts[at] = std::string(pavix::py::utf8_view(text));
                    ++at;
                  }
                };
            return self.write(into.descriptor(), row_plan, row_targets);
          },
          nb::arg("output"), nb::arg("plan").none(), nb::arg("targets"))
      .def(
          "write_units",
          [](Regeneration& self, nb::handle output, nb::handle plan,
             pavix::regen::UnitReplacements& units, nb::tuple locales) {
            const Busy busy(self);
            const pavix::py::BorrowFlag::Exclusive walking(units.borrow());
            const pavix::io::binding::WriterTarget into(output);
            // A row that takes an unfinished translation gets the status cell that reads back
            // as not done, after its target cells.
            const std::optional<xlsx::RowPlan> row_plan = plan_of(plan, true);
            const xlsx::RowTargets row_targets =
                [&units, &locales](const std::string& unit_id,
                                   std::vector<std::optional<std::string>>& texts) {
                  const std::size_t count = std::min(texts.size(), locales.size());
                  const bool marks_status = texts.size() > locales.size();
                  std::optional<std::string> status;
                  for (std::size_t at = 0; at < count; ++at) {
                    std::string unfinished;
                    texts[at] = units.replacement_text(unit_id, locales[at].ptr(), nullptr,
                                                       marks_status ? &unfinished : nullptr);
                    if (!status && !unfinished.empty() && !texts[at]->empty())
                      status = std::move(unfinished);
                  }
                  if (marks_status) texts[count] = std::move(status);
                };
            return self.write(into.descriptor(), row_plan, row_targets);
          },
          nb::arg("output"), nb::arg("plan").none(), nb::arg("units"), nb::arg("locales"))
      .def("close", [](Regeneration& self) {
        const pavix::py::BorrowFlag::Exclusive busy(self.borrow);
        self.closed = true;
        self.close();
      });
}
