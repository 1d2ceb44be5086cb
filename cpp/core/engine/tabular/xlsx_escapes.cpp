/*
 * Decodes the "_xHHHH_" escapes in one pass into a second string, which then replaces the text.
 */
#include "tabular/xlsx_escapes.hpp"

#include <optional>

#include "pavix/text/utf8.hpp"

namespace pavix::tabular {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape at `at`, when one stands there.
std::optional<char32_t> escape_at(std::string_view text, std::size_t at) {
  // An escape is seven bytes long; testing the length first keeps the fixed offsets inside the
  // text.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
    return std::nullopt;
  char32_t unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_value(text[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<char32_t>(digit);
  }
  return unit;
}

}  // namespace

void decode_xlsx_escapes(std::string& text) {
  if (text.find("_x") == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  const std::string_view in(text);
  std::size_t i = 0;
  // Decoded output is not scanned again, so "_x005F_x0041_" ends as the literal "_x0041_".
  while (i < in.size()) {
    const auto unit = in[i] == '_' ? escape_at(in, i) : std::nullopt;
    if (!unit) {
      out.push_back(in[i++]);
      continue;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      const auto low = escape_at(in, i + 7);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
        text::append_utf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        i += 14;
        continue;
      }
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF) {  // a lone surrogate is no character
      out.append(in.substr(i, 7));
    } else {
      text::append_utf8(out, *unit);
    }
    i += 7;
  }
  // `in` views `text`, so the text may change only once the loop is done.
  text.swap(out);
}

}  // namespace pavix::tabular
