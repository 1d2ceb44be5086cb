// Turning sheet rows into (unit id, Data) pairs by a resolved tabular layout: the native half
// of pavix.tabular.make_tabular_data, shared by the CSV and XLSX readers.
#pragma once

#include <nanobind/nanobind.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tabular/row_source.hpp"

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

 private:
  nanobind::object build_with(const Row& row, std::uint64_t index, long long single_column,
                              bool single) const;
  nanobind::object status_of(std::string_view cell) const;

  long long id_ = -1, status_ = -1, comment_ = -1, source_ = -1;
  std::vector<std::pair<nanobind::object, long long>> targets_;  // locale, column
  std::vector<std::pair<nanobind::object, long long>> extras_;   // extension key, column
  std::optional<long long> single_target_column_;  // set when a target locale is given
  std::string label_;
  nanobind::object data_class_, target_data_class_, comment_class_, meta_class_;
  std::array<nanobind::object, 7> statuses_;  // TranslationStatus members in value order
};

}  // namespace pavix::tabular::binding
