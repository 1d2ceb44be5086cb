/*
 * Recognises white space from a fixed list of code points and strips it from both ends of UTF-8
 * text. Both directions use the same forward measurement: the backward one first finds where the
 * last code point starts. A malformed byte is never space, so stripping stops there.
 */
#include "pavix/text/interpreter_space.hpp"

#include "pavix/text/utf8.hpp"

namespace pavix::text {
namespace {

std::size_t space_length_ending_at(std::string_view text, std::size_t end) {
  // Walk back to the lead byte of the last code point before `end`.
  std::size_t start = end;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return 0;
  --start;
  const std::size_t length = interpreter_space_length_at(text, start);
  // The measured character must finish exactly at `end`. For the bytes 20 80 the walk back reaches
  // 0x20, whose length of 1 stops short of the stray 0x80, so nothing is stripped.
  return start + length == end ? length : 0;
}

}  // namespace

// U+001C to U+001F count here, although Unicode's White_Space property leaves them out.
bool is_interpreter_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::size_t interpreter_space_length_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const DecodedCodePoint decoded = decode_utf8(text, pos);
  return decoded.valid && is_interpreter_space(decoded.code_point) ? decoded.length : 0;
}

std::string_view strip_interpreter_space(std::string_view text) {
  std::size_t start = 0;
  while (std::size_t length = interpreter_space_length_at(text, start)) start += length;
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t length = space_length_ending_at(text, end);
    if (!length) break;
    end -= length;
  }
  return text.substr(start, end - start);
}

}  // namespace pavix::text
