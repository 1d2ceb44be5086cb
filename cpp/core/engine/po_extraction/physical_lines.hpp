// The physical lines of a PO file, read through a bounded buffer: a line ends at a line
// feed, which goes with a carriage return right before it; a lone carriage return is no
// terminator and stays in the line. The first line loses one leading byte-order mark; on a
// later line a byte-order mark is the character U+FEFF. Every line is checked as UTF-8.
//
// Failures: pavix::ValueError "<path>:<n>: PO physical line exceeds the <limit>-byte content
// limit" (read no further than the limit and a terminator), "<path>:<n>: PO input is not
// valid UTF-8: <fault>", and pavix::OSError when reading fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/io/byte_source.hpp"
#include "po_extraction/limits.hpp"

namespace pavix::po_extraction {

class PhysicalLines {
 public:
  // `path` only labels messages.
  PhysicalLines(std::unique_ptr<io::ByteSource> source, std::string path,
                std::size_t max_line_bytes = kMaxLineBytes);

  // Reads the next line; false at the end of the input (and from then on).
  bool next();
  // The last line: valid UTF-8, without terminator (and without the byte-order mark of line 1).
  std::string_view text() const { return text_; }
  // Bytes the last line took in the file, terminator and byte-order mark included.
  std::uint64_t raw_bytes() const { return raw_bytes_; }
  std::uint64_t number() const { return number_; }
  const std::string& path() const { return path_; }
  // The first bytes read (at most po::kInputHintHeadBytes), for the hints of a failure.
  std::string_view head() const { return head_; }
  // "<path>:<line>: ", the start of every message about a line.
  std::string location(std::uint64_t line) const;
  // Releases the file; next() then reports the end.
  void close();

 private:
  bool fill();

  std::unique_ptr<io::ByteSource> source_;
  std::string path_;
  std::size_t max_line_bytes_;
  std::vector<char> buffer_;
  std::size_t start_ = 0, end_ = 0;
  std::string line_;
  std::string_view text_;
  std::uint64_t raw_bytes_ = 0;
  std::uint64_t number_ = 0;
  bool at_end_ = false;
  std::string head_;  // the first bytes read, for the hint of a UTF-8 fault
};

}  // namespace pavix::po_extraction
