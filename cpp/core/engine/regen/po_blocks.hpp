// The original catalogue as PO regeneration walks it: entries (the non-blank lines between
// blank lines) and the blank lines after each, bytes kept, with what the rewrite keys an
// entry by already decoded.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/io/byte_source.hpp"

namespace pavix::regen {

// What keys an entry that may take a translation: not obsolete, with a non-empty msgid.
struct PoEntryKey {
  std::string msgctxt;
  std::string msgid;
  bool plural = false;
  // The N of each "msgstr[N]" line in order (lines of an entry that is not plural too);
  // an index too large for the type shows as its largest value, which no unit carries.
  std::vector<long long> plural_indexes;
};

struct PoBlock {
  // The entry's lines with their line endings, as read; empty before leading blank lines.
  std::vector<std::string> lines;
  // The blank lines that end the entry, as read ("" at the end of the file).
  std::string blank_lines;
  std::optional<PoEntryKey> key;
};

// The first directive line of `keyword` in `lines` (the keyword in the first column, then a
// space) and the end of its continuation lines (those whose stripped text starts with a
// double quote), or none.
std::optional<std::pair<std::size_t, std::size_t>> directive_span(
    const std::vector<std::string>& lines, std::string_view keyword);

// Reads UTF-8 text line by line, a line ending at LF, CR LF or a lone CR; a line is blank
// when it holds only white space as the interpreter's str.strip() sees it.
class PoBlockReader {
 public:
  // Raises pavix::ValueError ("PO entry exceeds its regeneration size limit") from next()
  // for an entry of more than `max_entry_characters` characters.
  PoBlockReader(std::unique_ptr<io::ByteSource> source, std::size_t max_entry_characters);

  // The next entry, or none at the end. Raises pavix::ValueError for bytes that are not
  // UTF-8 and for a key directive whose literals the PO codec rejects.
  std::optional<PoBlock> next();

 private:
  bool read_line(std::string& line);

  std::unique_ptr<io::ByteSource> source_;
  std::size_t max_entry_characters_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t offset_ = 0;  // bytes of the input before buffer_
  bool at_end_ = false;
  bool finished_ = false;
};

}  // namespace pavix::regen
