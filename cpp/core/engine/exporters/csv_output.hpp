// Rows of texts written into a descriptor exactly as the interpreter's CSV writer writes them
// in its default dialect: cells joined by commas, "\r\n" after every row, a cell quoted (its
// quotation marks doubled) only when it holds a comma, a quotation mark, a carriage return or
// a line feed, and a row of a single empty cell written as "" so it still reads as a row.
#pragma once

#include <string_view>
#include <vector>

#include "exporters/json_i18n_output.hpp"

namespace pavix::exporters {

class CsvRowWriter {
 public:
  explicit CsvRowWriter(int descriptor) : sink_(descriptor, "CSV file") {}

  void add_row(const std::vector<std::string_view>& cells);

  // Writes out what is buffered. Throws pavix::OSError.
  void finish() { sink_.flush(); }

 private:
  void add_cell(std::string_view cell);
  DescriptorSink sink_;
};

}  // namespace pavix::exporters
