// Character classes of the placeholder engine over UTF-8 text (always valid UTF-8 here).
// ASCII is decided inline; other characters ask the Unicode tables.
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::placeholder {

// Bytes of the character that starts with `lead` (1 for a stray continuation byte).
inline std::size_t utf8_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// The code point starting at `at`; the sequence must lie inside `text`.
char32_t decode_utf8(std::string_view text, std::size_t at);

bool is_white_space_slow(char32_t c);
bool is_alphanumeric_slow(char32_t c);
bool is_printable(char32_t c);

inline bool is_ascii_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
inline bool is_ascii_letter(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool is_hex_digit(unsigned char c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// Unicode White_Space.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return is_white_space_slow(c);
}

// ASCII letters and digits, Alphabetic characters and numbers (Nd, Nl, No).
inline bool is_alphanumeric(char32_t c) {
  if (c < 0x80)
    return is_ascii_letter(static_cast<unsigned char>(c)) ||
           is_ascii_digit(static_cast<unsigned char>(c));
  return is_alphanumeric_slow(c);
}

inline bool is_identifier_char(char32_t c) {
  return c == '_' || is_alphanumeric(c);
}

// The white-space character ending just before `end` ([start, end) holds whole characters);
// returns its length, or 0 when the character there is no white space.
std::size_t white_space_length_before(std::string_view text, std::size_t start, std::size_t end);

// Length of the white-space character at `at`, or 0.
std::size_t white_space_length_at(std::string_view text, std::size_t at);

// [start, end) shrunk at both ends by white space.
struct ByteRange {
  std::size_t start;
  std::size_t end;
};
ByteRange trim_range(std::string_view text, std::size_t start, std::size_t end);

inline std::string_view trim_white_space(std::string_view text) {
  const ByteRange range = trim_range(text, 0, text.size());
  return text.substr(range.start, range.end - range.start);
}

}  // namespace pavix::placeholder
