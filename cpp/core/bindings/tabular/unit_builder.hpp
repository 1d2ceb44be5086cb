// Turning sheet rows into (unit id, Data) pairs by a resolved tabular layout: the native half
// of pavix.tabular.make_tabular_data, shared by the CSV and XLSX readers. The row's record is
// made by the engine's rule (tabular/sheet_units.hpp) and built by the shared record builder.
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <utility>
#include <vector>

#include "tabular/row_source.hpp"
#include "tabular/sheet_units.hpp"

namespace pavix::tabular::binding {

class UnitBuilder {
 public:
  // Reads the columns of `layout` (a ResolvedTabularLayout) once. `target_locale` None
  // builds one TargetData per named target column; a text takes that locale's column as the
  // unit's single target.
  UnitBuilder(nanobind::handle layout, nanobind::handle format_label,
              nanobind::handle target_locale);

  // The pair for `row` at data-row index `index`.
  nanobind::object build(const Row& row, std::uint64_t index) const;
  // One pair per target locale of the layout, each carrying that locale's cell as target.
  nanobind::dict build_per_locale(const Row& row, std::uint64_t index) const;

  const SheetColumns& columns() const { return columns_; }
  // The column of the single target a text target locale chose; none: every target column.
  std::optional<long long> single_column() const { return single_column_; }

 private:
  nanobind::object build_with(const Row& row, std::uint64_t index,
                              std::optional<long long> single_column) const;

  SheetColumns columns_;
  std::vector<nanobind::object> target_locales_;  // the layout's own keys, in column order
  std::optional<long long> single_column_;
};

}  // namespace pavix::tabular::binding
