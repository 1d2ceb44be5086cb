// CSV regeneration: the original split by the CSV import's own splitter, each data row keyed
// by the id the import gives it (its id cell, or "csv:" and its data-row number) and written
// back with the translations in its target columns. Rows go in batches: a batch is read and
// keyed, its translations asked for at once, then it is written, so the caller can take the
// interpreter lock once per batch.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tabular/csv_splitter.hpp"

namespace pavix::regen {

// How data rows are keyed and which columns they fill.
struct CsvRowPlan {
  bool skip_header = false;        // the first row is a header row, written as read
  long long id_column = -1;        // column of the unit ids, or -1
  std::vector<long long> columns;  // target columns, in the order of the replacement texts
};

// The translations of one batch: for the unit ids of its data rows in order, `texts` holds
// `columns.size()` entries per row, row after row, all empty on entry; an entry left empty
// leaves its cell as it was. Also the place to stop the run (by throwing).
using CsvBatchTargets = std::function<void(const std::vector<std::string>& unit_ids,
                                           std::vector<std::optional<std::string>>& texts)>;

inline constexpr std::size_t kCsvBatchRows = 512;

class CsvRegeneration {
 public:
  // Opens the original. Throws pavix::OSError when it cannot be opened.
  explicit CsvRegeneration(const std::string& original);

  // The first row (read once), or none for an empty file; the layout is resolved from it.
  const std::optional<tabular::Row>& first_row();

  // Writes every row, the first included, into `output` (a descriptor the caller commits).
  // Throws the splitter's ValueError for malformed input, OSError for failed reads or writes.
  void write(int output, const CsvRowPlan& plan, const CsvBatchTargets& targets);

 private:
  tabular::CsvSplitter splitter_;
  std::optional<tabular::Row> first_;
  bool first_read_ = false;
};

}  // namespace pavix::regen
