// Sheet rows as unit records, by the columns a resolved tabular layout names: the one rule
// by which a CSV or XLSX row becomes a unit, for the readers' streams and the whole-file
// imports alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tabular/row_source.hpp"
#include "unit/unit_record.hpp"

namespace pavix::tabular {

// Column indexes of a layout; -1 (or any index past a row's end) reads as an empty cell.
struct SheetColumns {
  long long id = -1, status = -1, comment = -1, source = -1;
  std::vector<std::pair<std::string, long long>> targets;  // locale, column
  std::vector<std::pair<std::string, long long>> extras;   // extension key, column
  std::string format_label;                                // "csv:<index>" ids
};

// A row's unit: its id (the id cell, else "<label>:<index>") and its record. The status cell
// (spaces stripped, any case) names the unit's status and that of each target, or holds an
// XLIFF state the unit keeps (as the sheet writers write one), read as XLIFF reads it; the comment
// cell, stripped, is its one comment; non-empty extra cells are its extensions. With
// `single_column` the cell of that column (empty: none) is the legacy target and there are
// no targets; without, each named target column is a target (its text None when empty) and
// a column whose locale is "" gives the legacy target.
struct SheetUnit {
  std::string id;
  unit::UnitRecord record;
};
// `openers` are the marks its source noted for the row's cells (unit::OpenerMark; fewer than
// the cells, or none, leave the texts unmarked).
void sheet_unit(const SheetColumns& columns, const Row& row, std::uint64_t index,
                std::optional<long long> single_column, SheetUnit& out,
                std::span<const unit::OpenerMark> openers = {});

}  // namespace pavix::tabular
