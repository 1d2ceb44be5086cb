/*
 * Passes each cell to the sink, whole when it needs no quotes and otherwise in pieces, so no
 * escaped copy is built.
 */
#include "exporters/csv_output.hpp"

namespace pavix::exporters {

namespace {

// One pass over the bytes: find_first_of searches the set once per byte of the cell.
bool needs_quotes(std::string_view cell) {
  for (const char c : cell)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

void CsvRowWriter::add_cell(std::string_view cell) {
  if (!needs_quotes(cell)) {
    sink_.write(cell);
    return;
  }
  sink_.write('"');
  // Each piece ends with a quotation mark, and a second one follows it: a"b is written as "a""b".
  for (std::size_t quote; (quote = cell.find('"')) != std::string_view::npos;) {
    sink_.write(cell.substr(0, quote + 1));
    sink_.write('"');
    cell.remove_prefix(quote + 1);
  }
  sink_.write(cell);
  sink_.write('"');
}

void CsvRowWriter::add_row(const std::vector<std::string_view>& cells) {
  if (cells.size() == 1 && cells.front().empty()) {
    sink_.write("\"\"\r\n");
  } else {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) sink_.write(',');
      add_cell(cells[i]);
    }
    sink_.write("\r\n");
  }
  // Offered only here, between rows, whatever their number of cells.
  sink_.maybe_flush();
}

}  // namespace pavix::exporters
