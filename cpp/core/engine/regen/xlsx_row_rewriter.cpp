#include "regen/xlsx_row_rewriter.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "pavix/common/error_table.hpp"

namespace pavix::regen::xlsx {
namespace {

// White space in the Unicode sense: space separators, the line and paragraph separators and
// the controls that Python's str.isspace() counts.
bool is_white_space(UChar32 c) {
  return u_charType(c) == U_SPACE_SEPARATOR || c == 0x2028 || c == 0x2029 ||
         (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85;
}

}  // namespace

bool needs_preserve(std::string_view text) {
  if (text.empty()) return false;
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  UChar32 first;
  U8_NEXT(text.data(), offset, length, first);
  offset = length;
  UChar32 last;
  U8_PREV(text.data(), 0, offset, last);
  return is_white_space(first) || is_white_space(last);
}

// XML 1.0 refuses the C0 controls other than tab, line feed and carriage return, and the
// non-characters U+FFFE and U+FFFF.
void check_xml_text(std::string_view text) {
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c;
    U8_NEXT(text.data(), offset, length, c);
    if (c < 0 || (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF)
      throw_error(ErrorCode::xml_incompatible_string);
  }
}

}  // namespace pavix::regen::xlsx
