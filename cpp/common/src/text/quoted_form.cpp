/*
 * Writes UTF-8 text as a quoted literal with backslash escapes. The quote character is chosen from
 * the whole text first, then each code point is escaped or copied as its original bytes.
 */
#include "pavix/text/quoted_form.hpp"

#include "pavix/text/printable.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::text {
namespace {

// Writes the highest hex digit first, padded with zeros to `digits`: 0x7 with two digits uses
// shifts 4 and 0 and gives \x07.
void append_hex(std::string& out, char prefix, char32_t cp, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
}

}  // namespace

std::string quoted_form(std::string_view utf8) {
  const bool has_single = utf8.find('\'') != std::string_view::npos;
  const bool has_double = utf8.find('"') != std::string_view::npos;
  // Double quotes are used only when they save escaping: it's becomes "it's", while a text holding
  // both kinds stays in single quotes and has its single ones escaped.
  const char quote = has_single && !has_double ? '"' : '\'';
  std::string out;
  out.reserve(utf8.size() + 2);
  out += quote;
  for (size_t i = 0; i < utf8.size();) {
    // A malformed byte stands for itself.
    const DecodedCodePoint decoded = decode_utf8(utf8, i);
    const char32_t cp = decoded.code_point;
    if (cp == static_cast<unsigned char>(quote) || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (is_printable_per_interpreter(cp)) {
      out.append(utf8.substr(i, decoded.length));
    } else if (cp <= 0xFF) {
      // The prefix fixes how many digits follow, so the end of an escape stays clear even when the
      // next character is itself a hex digit.
      append_hex(out, 'x', cp, 2);
    } else if (cp <= 0xFFFF) {
      append_hex(out, 'u', cp, 4);
    } else {
      append_hex(out, 'U', cp, 8);
    }
    i += decoded.length;
  }
  out += quote;
  return out;
}

}  // namespace pavix::text
