// Text rules of the native XML output: which characters XML 1.0 allows, the checks that
// refuse the others with a message naming the field, the escaping of text and attribute
// values, and the normal form of locale codes.
//
// Escaping keeps every text exactly as a conforming XML reader gives it back: the five
// markup characters become entities, and the white-space characters a reader would
// normalise (a carriage return in text; tab, line feed and carriage return in an attribute
// value) become character references. Everything else is copied byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace pavix::xml_output {

// The Char production of XML 1.0: tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD, U+10000-U+10FFFF.
constexpr bool is_xml10_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// True when every character of `text` (UTF-8) is allowed; a malformed sequence is not.
bool is_xml10_text(std::string_view text);

// Throws pavix::ValueError "<label> contains U+XXXX, which is not permitted in XML 1.0" at
// the first character XML 1.0 does not allow (at least four upper-case hex digits).
void check_xml10_chars(std::string_view text, std::string_view label);

// The same test with the reader's wording: "<label> contains character U+XXXX, which ...".
void check_xml10_text(std::string_view text, std::string_view label);

// Appends `text` escaped for element content: &amp; &lt; &gt; &quot; &apos; and &#13;.
void append_escaped_text(std::string& out, std::string_view text);

// Appends `text` escaped for a double-quoted attribute value: the five entities and &#9;
// &#10; &#13;.
void append_escaped_attribute(std::string& out, std::string_view text);

// True when a reader that normalises white space would change `text`: it begins or ends with
// a space, tab, line feed or carriage return, or holds a line break, a tab or two spaces in a
// row. Such texts need xml:space="preserve" on their unit.
bool needs_space_preserved(std::string_view text);

// "_" becomes "-"; the first subtag is lower-cased, later two-letter subtags upper-cased,
// later four-letter subtags title-cased (ASCII letters only); others and empty subtags stay.
std::string normalize_locale_code(std::string_view code);

// `text` with every malformed UTF-8 sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace pavix::xml_output
