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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pavix/io/byte_source.hpp"
#include "tabular/row_source.hpp"

namespace pavix::tabular {

class CsvSplitter final : public RowSource {
 public:
  // Reads UTF-8 from `source`; one leading byte-order mark is dropped.
  explicit CsvSplitter(std::unique_ptr<io::ByteSource> source);

  // A line holding nothing before its end is a record with no cells; a comma at the end of a
  // line adds one empty cell. Throws ValueError naming the line for a cell longer than
  // kMaxCsvCellChars characters and for bytes that are not UTF-8 (with their position), the
  // latter only once the records before those bytes have been returned.
  bool next(Row& row) override;
  std::uint64_t position() const override { return records_ - 1; }
  const std::vector<unit::OpenerMark>* openers() const override { return &openers_; }

 private:
  int peek();  // next byte, or -1 at the end; not consumed
  bool fill();
  void validate_utf8(std::size_t begin, std::size_t end);
  [[noreturn]] void cell_too_long() const;
  [[noreturn]] void invalid_utf8() const;

  std::unique_ptr<io::ByteSource> source_;
  std::string buffer_;
  std::size_t cursor_ = 0;
  std::size_t validated_ = 0;  // bytes of buffer_ known to be valid UTF-8
  // The first bytes that are not UTF-8, found ahead of the cursor and reported when the
  // cursor reaches them (validated_ stops there): their input position and description.
  std::optional<std::pair<std::uint64_t, std::string>> fault_;
  std::uint64_t buffer_base_ = 0;          // byte position of buffer_[0] in the input
  std::uint64_t line_ = 1;                 // line of the next byte, counted from 1
  std::uint64_t cell_line_ = 1;            // line on which the cell being read began
  std::uint64_t records_ = 0;              // records returned
  std::vector<unit::OpenerMark> openers_;  // of the cells of the record returned last
  bool done_ = false;
  bool started_ = false;
};

}  // namespace pavix::tabular
