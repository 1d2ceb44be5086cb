// Splitting CSV text into records: cells separated by commas; a cell that begins with a
// double quote runs to its closing quote, "" inside it standing for one quote, commas and
// line breaks inside it kept as stored; outside quotes a record ends at CR, LF or CR LF.
// Nothing is trimmed and there is no escape character. The splitter is lenient: a quote
// inside an unquoted cell is an ordinary character, text after a closing quote joins the
// cell, and a quoted cell still open at the end of the input ends there. Each is what
// Python's csv module does with its default dialect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pavix/io/byte_source.hpp"
#include "tabular/row_source.hpp"

namespace pavix::tabular {

class CsvSplitter final : public RowSource {
 public:
  // Reads UTF-8 from `source`; one leading byte-order mark is dropped.
  explicit CsvSplitter(std::unique_ptr<io::ByteSource> source);

  // A line holding nothing before its end is a record with no cells; a comma at the end of a
  // line adds one empty cell. Throws ValueError naming the line for a cell longer than
  // kMaxCsvCellChars characters and for bytes that are not UTF-8 (with their position).
  bool next(Row& row) override;

 private:
  int peek();  // next byte, or -1 at the end; not consumed
  bool fill();
  void validate_utf8(std::size_t begin, std::size_t end);
  [[noreturn]] void cell_too_long() const;

  std::unique_ptr<io::ByteSource> source_;
  std::string buffer_;
  std::size_t cursor_ = 0;
  std::size_t validated_ = 0;      // bytes of buffer_ known to be valid UTF-8
  std::uint64_t buffer_base_ = 0;  // byte position of buffer_[0] in the input
  std::uint64_t line_ = 1;         // line of the next byte, counted from 1
  std::uint64_t cell_line_ = 1;    // line on which the cell being read began
  bool done_ = false;
  bool started_ = false;
};

}  // namespace pavix::tabular
