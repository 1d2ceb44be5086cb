/*
 * Streams a CSV file through the splitter into a descriptor, replacing target cells on the way.
 * first_row() reads one row ahead so that the caller can settle the plan; write() starts with that
 * kept row and goes on from the splitter in batches. Writing uses up the splitter, so one object
 * serves one run.
 */
#include "regen/csv_rewrite.hpp"

#include <cstdint>
#include <utility>

#include "pavix/io/byte_source.hpp"
#include "regen/csv_record.hpp"
#include "regen/descriptor_output.hpp"

namespace pavix::regen {
namespace {

std::string unit_id_of(const tabular::Row& row, long long id_column, std::uint64_t index) {
  // A row too short for the id column, or with an empty id cell, is keyed by number. The index
  // starts at 0 and counts rows with their own id too, so a third data row without one is csv:2.
  if (id_column >= 0 && static_cast<std::size_t>(id_column) < row.size() &&
      !row[static_cast<std::size_t>(id_column)].empty())
    return row[static_cast<std::size_t>(id_column)];
  return "csv:" + std::to_string(index);
}

void fill_targets(tabular::Row& row, const std::vector<long long>& columns,
                  std::vector<std::optional<std::string>>::iterator texts) {
  for (const long long column : columns) {
    // The iterator moves on before the check, so a skipped column still uses up its entry and
    // later texts stay with their columns.
    std::optional<std::string>& text = *texts++;
    if (!text || column < 0) continue;
    const auto at = static_cast<std::size_t>(column);
    // Filling column 4 of a two-cell row makes it five cells, the new ones before it empty.
    if (row.size() <= at) row.resize(at + 1);
    row[at] = std::move(*text);
  }
}

}  // namespace

CsvRegeneration::CsvRegeneration(const std::string& original)
    : splitter_(io::open_file_source(original)) {}

const std::optional<tabular::Row>& CsvRegeneration::first_row() {
  if (!first_read_) {
    first_read_ = true;
    tabular::Row row;
    if (splitter_.next(row)) first_ = std::move(row);
  }
  return first_;
}

void CsvRegeneration::write(int output, const CsvRowPlan& plan, const CsvBatchTargets& targets) {
  DescriptorOutput out(output);
  std::vector<tabular::Row> rows(kCsvBatchRows);
  std::vector<std::string> ids;
  std::vector<std::optional<std::string>> texts;
  std::uint64_t index = 0;
  bool pending_first = first_row().has_value();
  if (pending_first && plan.skip_header) {
    append_csv_record(out.buffer(), *first_);
    pending_first = false;
  }
  bool ended = !first_.has_value();
  while (!ended) {
    std::size_t filled = 0;
    if (pending_first) {
      rows[filled++] = std::move(*first_);
      pending_first = false;
    }
    // Exactly 512 data rows fill a batch without meeting the end, so an empty batch follows.
    while (filled < kCsvBatchRows && !ended) {
      if (splitter_.next(rows[filled])) {
        ++filled;
      } else {
        ended = true;
      }
    }
    ids.clear();
    for (std::size_t at = 0; at < filled; ++at)
      ids.push_back(unit_id_of(rows[at], plan.id_column, index++));
    texts.assign(filled * plan.columns.size(), std::nullopt);
    // Asked also for an empty batch: the run's last chance to stop before the commit.
    targets(ids, texts);
    for (std::size_t at = 0; at < filled; ++at) {
      // With 2 target columns, the texts of row 3 start at entry 6.
      fill_targets(rows[at], plan.columns, texts.begin() + at * plan.columns.size());
      append_csv_record(out.buffer(), rows[at]);
      out.drain_if_full();
    }
  }
  out.flush();
}

}  // namespace pavix::regen
