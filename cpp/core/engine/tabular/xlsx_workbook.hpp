// Reading the rows of one worksheet of an XLSX workbook, streamed: the package is checked on
// its directory first (xlsx_preflight.hpp), the workbook part names the sheets, the shared
// strings are loaded once into one arena, and the worksheet part is parsed by libxml2's
// pull reader straight from the bounded ZIP member reader, one row at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/zip/archive.hpp"
#include "tabular/row_source.hpp"
#include "tabular/xlsx_dates.hpp"

namespace pavix::tabular {

// The texts of "xl/sharedStrings.xml", back to back in one buffer.
class SharedStrings {
 public:
  void add(std::string_view text);
  std::size_t size() const { return ends_.size(); }
  std::string_view at(std::size_t index) const;

 private:
  std::string arena_;
  std::vector<std::uint64_t> ends_;
};

class XlsxSheetRows;

// How the workbook shows its numbers: per cell style (the "s" of a cell), whether it is a
// date, time or duration, and the date system.
struct NumberStyles {
  std::vector<NumberStyle> of_style;
  bool epoch_1904 = false;
};

// An XLSX workbook opened for reading its worksheets.
class XlsxWorkbook {
 public:
  // Checks the package (preflight_workbook) and reads the workbook part and its
  // relationships. Throws the preflight's errors, OSError, zip::ZipError, and ValueError for
  // a package without a readable workbook part.
  explicit XlsxWorkbook(const std::string& path);

  // How the workbook shows its numbers, as its rows are read.
  const NumberStyles& number_styles() const { return number_styles_; }

  // Sheet names in workbook order.
  const std::vector<std::string>& sheet_names() const { return names_; }

  // The rows of the sheet named `name` (ValueError "Worksheet <name> does not exist." when
  // there is none). The workbook must outlive the returned source.
  std::unique_ptr<RowSource> rows(const std::string& name);

 private:
  void read_number_styles(const std::string& part);

  zip::Archive archive_;
  std::vector<std::string> names_;
  std::vector<std::string> parts_;  // worksheet member of each sheet
  std::string shared_strings_part_;
  std::optional<SharedStrings> shared_strings_;
  NumberStyles number_styles_;
};

// The number style of a cell of type `kind` whose "s" attribute is `style_attribute`: plain
// unless it is a number cell whose style index names a date, time or duration format.
NumberStyle cell_number_style(const NumberStyles& styles, std::string_view kind,
                              std::string_view style_attribute);

// The text the import gives a cell of type `kind` (not a shared or inline string) whose value
// element holds `value`: "True"/"False" for a boolean, the date, time or duration a number
// stands for under `style`, else the number as Python prints it, a formula's text with its
// _xHHHH_ escapes decoded, and any other value as written. Regeneration compares a target
// cell with its translation by this text, so both sides read a cell alike.
std::string typed_cell_text(std::string_view kind, std::string value, NumberStyle style,
                            bool epoch_1904);

// Python's repr() of the double a worksheet number cell holds ("1.5", "1e+20", "100.0"), or
// its integer text when it is written without ".", "e" and "E" ("007" gives "7").
std::string number_text(std::string_view stored);

}  // namespace pavix::tabular
