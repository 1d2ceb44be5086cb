// The character classes read from ICU's Unicode data.
#include <unicode/uchar.h>

#include "pavix/text/printable.hpp"
#include "pavix/text/unicode_alphanumeric.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::text {

bool has_unicode_white_space_property(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// The number categories are tested separately because Alphabetic leaves out most digits: U+00B2
// (²) is accepted as an other number.
bool is_unicode_alphanumeric_beyond_ascii(char32_t c) {
  const auto code_point = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC)) return true;
  const int8_t category = u_charType(code_point);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

bool is_printable_per_icu(char32_t c) {
  // The plain space has to be let through first, since its category is the space separator refused
  // below; U+00A0 shares that category and is not printable.
  if (c == ' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

// Reads `text[at]` unchecked, so `at` must be below the text's size.
std::size_t unicode_white_space_length_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return is_unicode_white_space(lead) ? 1 : 0;
  // Every non-ASCII White_Space character starts with one of these lead bytes.
  if (lead != 0xC2 && lead != 0xE1 && lead != 0xE2 && lead != 0xE3) return 0;
  const DecodedCodePoint decoded = decode_utf8(text, at);
  return decoded.valid && has_unicode_white_space_property(decoded.code_point) ? decoded.length : 0;
}

std::size_t unicode_white_space_length_before(std::string_view text, std::size_t start,
                                              std::size_t end) {
  if (end <= start) return 0;
  std::size_t at = end - 1;
  while (at > start && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  const std::size_t length = unicode_white_space_length_at(text, at);
  // Measuring looks at the whole text, not just the range, so a character cut by `end` is caught
  // here: for C2 A0 with `end` after C2 the length is 2, passes `end`, and the result is 0.
  return at + length == end ? length : 0;
}

// `end` must lie on a character boundary, because the forward loop measures whole characters and
// could otherwise step past it. A range of nothing but white space comes back empty, with both
// bounds at the original `end`.
ByteRange trim_unicode_white_space(std::string_view text, std::size_t start, std::size_t end) {
  while (start < end) {
    const std::size_t length = unicode_white_space_length_at(text, start);
    if (length == 0) break;
    start += length;
  }
  while (end > start) {
    const std::size_t length = unicode_white_space_length_before(text, start, end);
    if (length == 0) break;
    end -= length;
  }
  return {start, end};
}

}  // namespace pavix::text
