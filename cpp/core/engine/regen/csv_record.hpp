// One CSV record as regeneration writes it: the quoting of the interpreter's csv writer with
// its default dialect, minimal quoting and CR LF line ends, so a regenerated sheet reads back
// with any CSV reader.
#pragma once

#include <string>

#include "tabular/row_source.hpp"

namespace pavix::regen {

// Appends `row` and "\r\n" to `out`. A cell holding a comma, a double quote, CR or LF is
// quoted, its double quotes doubled; a record of one empty cell is written as "" so that it
// stays a cell; a record of no cells is an empty line.
void append_csv_record(std::string& out, const tabular::Row& row);

}  // namespace pavix::regen
