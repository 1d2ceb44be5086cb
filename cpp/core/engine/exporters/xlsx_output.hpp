// Writing a table of texts as an XLSX workbook with one sheet "Sheet1" into a descriptor the
// caller has opened (the atomic output's staged file). Rows go through libxlsxwriter in
// constant-memory mode, which writes each row out as soon as the next begins, into a file of
// its own that is the sheet part once its opening and closing are in place; the workbook is
// packed from it by the shared ZIP writer, never by libxlsxwriter. A table without rows is
// written as the same package, its first row holding the header cells as inline strings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::exporters {

class XlsxRowWriter {
 public:
  // Starts a workbook in an unnamed scratch file; throws pavix::OSError when none can be
  // made, pavix::RuntimeError when libxlsxwriter cannot start.
  XlsxRowWriter();
  ~XlsxRowWriter();
  XlsxRowWriter(const XlsxRowWriter&) = delete;
  XlsxRowWriter& operator=(const XlsxRowWriter&) = delete;

  // Appends one row of string cells; an empty text leaves its cell out. Throws
  // pavix::ValueError naming the cell for a text of more code points than the sheet's cell
  // limit (its escapes, "_x0001_" for a control character, count as the one character they
  // spell) or a row past
  // the sheet's last row, and pavix::OSError naming the temporary folder when the rows no
  // longer reach libxlsxwriter's file of rows there (looked at every kXlsxRowsBetweenChecks
  // rows).
  void add_row(const std::vector<std::string_view>& cells);

  // Packs the workbook into `descriptor` from its current position, calling `poll` between
  // the chunks it writes (what `poll` throws ends the packing and is thrown). Throws
  // pavix::OSError naming the temporary folder when a row did not reach the file of rows
  // there, pavix::OSError for a failed write of the package and ZipError for another failure
  // of the ZIP writer. Nothing libxlsxwriter opened stays open.
  void finish_into(int descriptor, const std::function<void()>& poll);

 private:
  // A row with a cell whose escaped spelling is longer than libxlsxwriter takes, though its
  // text fits: written into the file of rows here, after the row libxlsxwriter holds.
  void add_row_of_long_spellings(const std::vector<std::string_view>& cells);

  struct State;
  std::unique_ptr<State> state_;
};

// The header-only workbook: row 1 holds one inline-string cell per header text (columns A,
// B, ...), or is an empty row without headers. Written into `descriptor` through the shared
// ZIP writer. Throws what the ZIP writer throws.
void write_header_only_xlsx(int descriptor, const std::vector<std::string>& headers);

// The XML of one inline-string cell at `column` (letters) and `row`.
std::string inline_string_cell(std::string_view column, unsigned long row, std::string_view text);

// Column letters of a zero-based column index: 0 gives "A", 26 gives "AA".
std::string column_letters(unsigned long index);

}  // namespace pavix::exporters
