// Physical lines of a PO file (each ends at LF, CR LF or a lone CR): read under a byte budget, line
// end and a leading byte-order mark removed, checked as UTF-8. Memory stays bounded by the read
// buffer and one line, however long the lines in the file are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "po/byte_source.hpp"
#include "po/limits.hpp"

namespace pavix::po {

class PoLineReader {
 public:
  // `path` only labels messages ("<path>:<line>: ...").
  PoLineReader(std::unique_ptr<ByteSource> source, std::string path,
               std::size_t line_content_limit = kLineContentLimit);

  // Reads the next line into `line()`. Returns false at the end of input (and keeps
  // returning false without reading). Throws pavix::ValueError "<path>:<n>: PO physical line
  // exceeds the <limit>-byte content limit" or "<path>:<n>: PO input is not valid UTF-8:
  // <fault>", and pavix::OSError when reading fails.
  bool next();

  // The last line read: no line end, no byte-order mark on the first line.
  // Valid until the next call of next().
  std::string_view line() const { return line_view_; }
  // The last line as it stands in the file: line end and byte-order mark kept.
  std::string_view raw_line() const { return raw_line_; }
  // Bytes the last line took in the file, line end and byte-order mark included.
  std::uint64_t raw_bytes() const { return raw_bytes_; }
  // Physical lines read so far; the number of the last line read.
  std::uint64_t line_number() const { return line_number_; }
  const std::string& path() const { return path_; }
  // The first bytes read (at most kInputHintHeadBytes), for the hints of a failure.
  std::string_view head() const { return head_; }
  // "<path>:<line>: ", the start of every located message.
  std::string location(std::uint64_t line) const;

 private:
  bool fill();

  std::unique_ptr<ByteSource> source_;
  std::string path_;
  std::size_t line_content_limit_;
  std::vector<char> buffer_;
  std::size_t buffer_start_ = 0;
  std::size_t buffer_end_ = 0;
  std::string line_;  // holds a line that did not end inside the buffer
  std::string_view line_view_;
  std::string_view raw_line_;
  std::uint64_t raw_bytes_ = 0;
  std::uint64_t line_number_ = 0;
  bool at_end_ = false;
  std::string head_;  // the first bytes read, for the hint of a UTF-8 fault
};

}  // namespace pavix::po
