// The worksheet of an XLSX regeneration: its first row (for the layout), then one streaming
// pass that copies the part and fills the target cells of each data row with inline strings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pavix/zip/archive.hpp"
#include "regen/xlsx_package.hpp"
#include "regen/xlsx_shared_strings.hpp"
#include "tabular/xlsx_workbook.hpp"

namespace pavix::regen::xlsx {

// The cell texts of the first `row` directly under `sheetData`, or nothing when there is none.
std::optional<std::vector<std::string>> first_row(const zip::Archive& archive,
                                                  const zip::Entry& worksheet,
                                                  SharedStringStore& shared_strings,
                                                  const tabular::NumberStyles& styles,
                                                  const Poll& poll);

// How data rows are keyed and which columns they fill.
struct RowPlan {
  bool skip_header = false;        // the first row is a header row, written unchanged
  long long id_column = -1;        // column of the unit ids, or -1
  std::vector<long long> columns;  // target columns, in the order of the replacement texts
};

// The replacement texts of one data row, one per target column (nothing: leave the cell).
using RowTargets =
    std::function<void(const std::string& unit_id, std::vector<std::optional<std::string>>& texts)>;

// Streams the worksheet into `output` (a descriptor open for writing) with the target cells of
// every data row filled. A target cell that holds a formula keeps it: its reference is added to
// `formula_cells` instead.
void rewrite_worksheet(const zip::Archive& archive, const zip::Entry& worksheet,
                       SharedStringStore& shared_strings, const tabular::NumberStyles& styles,
                       const RowPlan& plan, const RowTargets& targets, int output, const Poll& poll,
                       std::vector<std::string>& formula_cells);

}  // namespace pavix::regen::xlsx
