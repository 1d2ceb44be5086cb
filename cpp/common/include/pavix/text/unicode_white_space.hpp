// The Unicode White_Space property (ICU's data) on UTF-8 text that is valid UTF-8. ASCII is
// decided inline. Unlike the interpreter's str.isspace(), U+001C..U+001F are no white space.
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::text {

bool has_unicode_white_space_property(char32_t code_point);

inline bool is_unicode_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return has_unicode_white_space_property(c);
}

// Length of the White_Space character at `at` (< text.size()), or 0.
std::size_t unicode_white_space_length_at(std::string_view text, std::size_t at);

// The White_Space character ending just before `end` ([start, end) holds whole characters);
// returns its length, or 0 when the character there is no white space.
std::size_t unicode_white_space_length_before(std::string_view text, std::size_t start,
                                              std::size_t end);

// A range of byte offsets [start, end) into a text.
struct ByteRange {
  std::size_t start;
  std::size_t end;
};

// [start, end) shrunk at both ends by White_Space.
ByteRange trim_unicode_white_space(std::string_view text, std::size_t start, std::size_t end);

inline std::string_view trim_unicode_white_space(std::string_view text) {
  const ByteRange range = trim_unicode_white_space(text, 0, text.size());
  return text.substr(range.start, range.end - range.start);
}

}  // namespace pavix::text
