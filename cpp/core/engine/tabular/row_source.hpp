// Where the tabular readers get their rows from: a CSV file split into records, or one
// worksheet of an XLSX workbook. Rows are lists of UTF-8 cell texts in column order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "unit/unit_record.hpp"

namespace pavix::tabular {

using Row = std::vector<std::string>;

// Cells a worksheet gives no value for although they hold a formula (a workbook saved without
// its results): read as empty. The sheet, how many, and the references of the first ones.
struct UnreadFormulas {
  std::string sheet;
  std::uint64_t count = 0;
  std::vector<std::string> cells;  // at most kMaxListedFormulaCells
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Replaces `row` with the next row (its strings' capacity is reused) and returns true, or
  // returns false at the end. Throws ValueError for malformed or oversized input, OSError
  // for a failed read; after a throw the source must not be used again.
  virtual bool next(Row& row) = 0;
  // Where the row `next` returned last stands, counted from 0: the record's index in a CSV
  // file, the row number less one in a worksheet (whose rows without a value are skipped).
  virtual std::uint64_t position() const = 0;
  // The formula cells read as empty so far.
  virtual UnreadFormulas unread_formulas() const { return {}; }
  // Where each cell of the row `next` returned last holds its first placeholder opener, as
  // the splitting saw it (unit::OpenerMark), one per cell; null for a source that does not
  // note them.
  virtual const std::vector<unit::OpenerMark>* openers() const { return nullptr; }
};

}  // namespace pavix::tabular
