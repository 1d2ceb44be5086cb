/*
 * Classifies characters and line boundaries directly on UTF-8 bytes, so that catalogue text is cut
 * the way the interpreter would cut it. The scanners that decode walk by byte offset and advance
 * by the encoded length of each code point, so their offset stays on a character start. Nothing
 * here keeps state, and the views returned point into the caller's text.
 */
#include "po_extraction/interpreter_text.hpp"

#include <unicode/uchar.h>

#include "pavix/text/decimal_digit.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::po_extraction {

std::size_t space_length_at(std::string_view text, std::size_t at) {
  // The 0 at the end of the text is what stops the loop in strip_start.
  return at < text.size() ? text::interpreter_space_length_at(text, at) : 0;
}

std::string_view strip(std::string_view text) {
  return text::strip_interpreter_space(text);
}

std::string_view strip_start(std::string_view text) {
  std::size_t at = 0;
  while (std::size_t n = space_length_at(text, at)) at += n;
  return text.substr(at);
}

bool is_blank(std::string_view text) {
  return strip_start(text).empty();
}

bool is_digit_text(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedCodePoint c = text::decode_utf8(text, at);
    const auto type = u_getIntPropertyValue(static_cast<UChar32>(c.code_point), UCHAR_NUMERIC_TYPE);
    if (type != U_NT_DECIMAL && type != U_NT_DIGIT) return false;
    at += c.length;
  }
  return true;
}

std::optional<DigitRun> decimal_digit_run(std::string_view text) {
  DigitRun run{0, {}};
  while (run.length < text.size()) {
    const text::DecodedCodePoint c = text::decode_utf8(text, run.length);
    const int digit = text::decimal_digit_value(c.code_point);
    if (digit < 0) break;
    // Leading zeros count towards the length but not the value: "007" gives length 3 and value
    // "7", while "00" leaves the value empty until the single "0" is added after the loop.
    if (!(run.value.empty() && digit == 0)) run.value += static_cast<char>('0' + digit);
    run.length += c.length;
  }
  if (run.length == 0) return std::nullopt;
  if (run.value.empty()) run.value.push_back('0');
  return run;
}

std::size_t line_boundary_length_at(std::string_view text, std::size_t at) {
  // Reads the byte unchecked, so `at` must lie inside `text`.
  const auto b = static_cast<unsigned char>(text[at]);
  if (b == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  if (b == '\n' || b == '\v' || b == '\f' || (b >= 0x1C && b <= 0x1E)) return 1;
  // C2 and E2 only ever start a character in UTF-8, so for_each_line can step byte by byte without
  // a false match inside one.
  if (b == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85)
    return 2;
  if (b == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
    const auto c = static_cast<unsigned char>(text[at + 2]);
    if (c == 0xA8 || c == 0xA9) return 3;
  }
  return 0;
}

bool is_xml_1_0(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedCodePoint c = text::decode_utf8(text, at);
    const char32_t v = c.code_point;
    const bool allowed = v == '\t' || v == '\n' || v == '\r' || (v >= 0x20 && v <= 0xD7FF) ||
                         (v >= 0xE000 && v <= 0xFFFD) || v >= 0x10000;
    if (!allowed) return false;
    at += c.length;
  }
  return true;
}

}  // namespace pavix::po_extraction
