/*
 * Appends one row as CSV text to the caller's buffer, deciding on quotes cell by cell.
 */
#include "regen/csv_record.hpp"

namespace pavix::regen {

void append_csv_record(std::string& out, const tabular::Row& row) {
  if (row.size() == 1 && row.front().empty()) {
    out += "\"\"\r\n";
    return;
  }
  bool first = true;
  for (const std::string& cell : row) {
    if (!first) out += ',';
    first = false;
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
      out += cell;
      continue;
    }
    out += '"';
    for (const char c : cell) {
      // The cell a"b comes out as "a""b".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

}  // namespace pavix::regen
