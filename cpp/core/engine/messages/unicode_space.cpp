/*
 * Recognises and trims Unicode white space directly on UTF-8 bytes. strip_space steps forward with
 * space_length_at and backward with space_length_ending_at, and both rely on decode_at, where
 * length 0 means that no character could be read, so malformed bytes end the trimming.
 */
#include "messages/unicode_space.hpp"

#include <cstdint>

namespace pavix::text {
namespace {

bool is_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Decodes the code point at `pos`; returns its length, 0 for an invalid or cut sequence.
size_t decode_at(std::string_view text, size_t pos, uint32_t& out) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  unsigned char lead = byte(0);
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || pos + length > text.size()) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 80 89
  // gives 2, then 0x80, then 0x2009.
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  out = c;
  return length;
}

size_t space_length_ending_at(std::string_view text, size_t end) {
  // Walk back to the lead byte of the last code point before `end`.
  size_t start = end;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return 0;
  --start;
  uint32_t c = 0;
  size_t length = decode_at(text, start, c);
  // The lengths must agree: in 20 80 the walk stops at the space, but one decoded byte does not
  // cover two, so nothing is trimmed.
  return length == end - start && is_space(c) ? length : 0;
}

}  // namespace

size_t space_length_at(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  uint32_t c = 0;
  size_t length = decode_at(text, pos, c);
  return length && is_space(c) ? length : 0;
}

std::string_view strip_space(std::string_view text) {
  size_t start = 0;
  while (size_t length = space_length_at(text, start)) start += length;
  size_t end = text.size();
  // Text of white space alone leaves start at the end, so this loop is skipped and the result is
  // empty.
  while (end > start) {
    size_t length = space_length_ending_at(text, end);
    if (!length) break;
    end -= length;
  }
  return text.substr(start, end - start);
}

size_t code_point_count(std::string_view text) {
  size_t count = 0;
  for (char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace pavix::text
