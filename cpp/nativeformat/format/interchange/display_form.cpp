/*
 * Walks the text one code point at a time and either copies its original bytes or writes an
 * escape. Malformed input does not stop the walk: it yields a replacement escape and decoding goes
 * on behind it.
 */
#include "interchange/display_form.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

#include "pavix/text/printable.hpp"

namespace pavix::interchange {
namespace {

// The interpreter's printable rule, except that every space separator prints as it is.
bool printable(UChar32 c) {
  return text::is_printable_per_icu(static_cast<char32_t>(c)) || u_charType(c) == U_SPACE_SEPARATOR;
}

}  // namespace

std::string quoted_display_form(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    const std::int64_t start = i;
    UChar32 c;
    // Moves i past the sequence and makes c negative if it is malformed, so start to i is what was
    // consumed.
    U8_NEXT(bytes, i, length, c);
    switch (c) {
      case '"':
        out += "\\\"";
        // Continues the while loop, skipping the general handling below the switch.
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case 0:
        out += "\\0";
        continue;
      default:
        break;
    }
    if (c < 0) {
      out += "\\u{fffd}";  // not UTF-8: shown as the replacement character
    } else if (printable(c)) {
      out.append(text.data() + start, static_cast<std::size_t>(i - start));
    } else {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  out += '"';
  return out;
}

}  // namespace pavix::interchange
