// Character-level rules of XML 1.0 on UTF-8 text: which characters a document may hold,
// names, character references and the five predefined entities, and the one-pass copy of
// character data (UTF-8 check, XML 1.0 check, line-end normalisation, "]]>" check).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pavix/text/utf8.hpp"

namespace pavix::xml {

// Tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD, U+10000 and above.
inline bool is_xml10_char(char32_t c) {
  if (c >= 0x20)
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
  return c == 0x09 || c == 0x0A || c == 0x0D;
}

// Throws the ValueError "<label> contains character U+XXXX, which is not permitted in XML 1.0".
[[noreturn]] void throw_forbidden_character(std::string_view label, char32_t code_point);

// What went wrong in a piece of character data; kind kNone when it is sound.
struct TextFault {
  enum Kind { kNone, kInvalidUtf8, kForbiddenCharacter, kCdataEnd } kind = kNone;
  char32_t code_point = 0;  // the forbidden character
  std::size_t offset = 0;   // byte offset of the fault in the checked text
};

// Checks `raw` (bytes of a text node) and appends it to `out` with line ends normalised
// (CR LF and lone CR become LF). `forbid_cdata_end` refuses "]]>" (text nodes must not hold
// it; CDATA content never does). On a fault nothing is guaranteed about what was appended.
TextFault append_character_data(std::string& out, std::string_view raw, bool forbid_cdata_end);

// The same checks without copying (text that is read only to be refused or ignored).
TextFault check_character_data(std::string_view raw, bool forbid_cdata_end);

// Only UTF-8 well-formedness and the XML 1.0 character rule (comments, processing
// instructions, doctype, names in strict mode).
TextFault check_xml10_text(std::string_view raw);

// "cannot decode ...: " reason for an invalid UTF-8 fault.
std::string utf8_fault_reason(std::string_view raw, const TextFault& fault);

// A character reference's body (the text between "&" and ";", starting with "#"): a lower
// case "x" introduces hexadecimal digits of either case, otherwise decimal digits; no sign;
// the value fits 32 bits and is a Unicode scalar value. On failure returns nothing and sets
// `reason`. The XML 1.0 character rule is left to the caller.
std::optional<char32_t> parse_character_reference(std::string_view body, std::string& reason);

// The character of a predefined entity name ("lt", "gt", "amp", "apos", "quot"), else 0.
char predefined_entity(std::string_view name);

// Appends a code point as UTF-8.
using text::append_utf8;

// Name rules (XML 1.0 fifth edition): true when `name` is a Name.
bool is_xml_name(std::string_view name);

namespace name_detail {
// Bytes as name characters: 2 may start a name, 1 may continue one, 0 neither (and every
// byte above 0x7F, which only the full rule decides).
constexpr std::array<unsigned char, 256> make_ascii_name_classes() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 128; ++c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':') {
      table[c] = 2;
    } else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      table[c] = 1;
    }
  }
  return table;
}
inline constexpr std::array<unsigned char, 256> kAsciiNameClasses = make_ascii_name_classes();
}  // namespace name_detail

// The length of the run of ASCII name characters that `text` starts with, when its first byte
// may start a name (else 0). A name that is this whole run is a Name without further checks:
// tags are read by it, and only names that do not end there take is_xml_name.
inline std::size_t ascii_name_prefix(const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (size == 0 || name_detail::kAsciiNameClasses[bytes[0]] != 2) return 0;
  std::size_t i = 1;
  while (i < size && name_detail::kAsciiNameClasses[bytes[i]] != 0) ++i;
  return i;
}

// An attribute value as written: references replaced, white space characters (tab, line
// feed, carriage return; CR LF counts once) turned into spaces, then checked with the XML 1.0
// rule. Throws ValueError "cannot decode <label>: ...", "cannot unescape <label>: ..." or
// the XML 1.0 message with `label`.
std::string unescape_attribute_value(std::string_view raw, std::string_view label);

}  // namespace pavix::xml
