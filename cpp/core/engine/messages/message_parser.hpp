// Reads ICU MessageFormat patterns into message trees in one forward scan over code points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/limits.hpp"
#include "messages/message_tree.hpp"

namespace pavix::messages {

// Throws MessageError "Message pattern exceeds N characters" when a pattern of `length` code
// points is longer than `maximum_length`; callers check before converting a long text.
void check_pattern_length(size_t length, int64_t maximum_length);

class MessageParser {
 public:
  // Throws MessageError when `pattern` is longer than `maximum_length` code points, then
  // ValueError when `maximum_nesting` is below 1.
  MessageParser(std::u32string pattern, int64_t maximum_nesting = kDefaultMaxNesting,
                int64_t maximum_length = kDefaultMaxPatternLength);

  // The whole pattern as a message; a parser serves one pattern.
  Message parse();

  const std::u32string& pattern() const { return pattern_; }
  size_t position() const { return position_; }
  int64_t maximum_nesting() const { return maximum_nesting_; }

  // Scanning primitives of the grammar.
  std::optional<char32_t> peek() const;
  void skip_space();
  std::u32string read_until_space_or(char32_t delimiter);
  std::u32string read_until(std::u32string_view delimiters);
  void expect(char32_t value);
  std::u32string read_balanced_style();
  std::u32string parse_apostrophe(bool in_plural);

 private:
  Message parse_message(int64_t depth, bool in_plural, std::optional<char32_t> terminator);
  MessageNode parse_argument(int64_t depth);
  SelectNode parse_select(std::u32string name, SelectorKind kind, int64_t depth);

  std::u32string pattern_;
  size_t position_ = 0;
  int64_t maximum_nesting_;
};

}  // namespace pavix::messages
