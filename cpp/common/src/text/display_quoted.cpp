#include "pavix/text/display_quoted.hpp"

#include <unicode/uchar.h>

#include <cstdio>

#include "pavix/text/printable.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::text {

std::string display_quoted(std::string_view utf8, CombiningMarks marks) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  std::size_t at = 0;
  while (at < utf8.size()) {
    const DecodedCodePoint decoded = decode_utf8(utf8, at);
    const char32_t c = decoded.code_point;
    switch (c) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\0':
        out += "\\0";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      default:
        if (decoded.valid && is_printable_per_icu(c) &&
            (marks == CombiningMarks::kept ||
             !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND))) {
          out.append(utf8.substr(at, decoded.length));
        } else {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
          out += escape;
        }
    }
    at += decoded.length;
  }
  out += '"';
  return out;
}

}  // namespace pavix::text
