#include "xml_output/xml_text.hpp"

#include <cstdio>

#include "pavix/common/errors.hpp"
#include "pavix/text/ascii.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::xml_output {
namespace {

// A strict decoder: surrogates and overlong forms are not characters of any XML text.
struct Decoded {
  char32_t c;
  std::size_t length;
  bool valid;
};

Decoded decode_strict(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  const text::DecodedCodePoint d = text::decode_utf8(text, at);
  const bool surrogate = d.code_point >= 0xD800 && d.code_point <= 0xDFFF;
  return {d.code_point, d.length, d.valid && !surrogate};
}

// Position and code point of the first character XML 1.0 refuses, or npos.
std::size_t first_refused(std::string_view text, char32_t& code_point) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0x20 && lead < 0x80) {
      ++at;
      continue;
    }
    const Decoded d = decode_strict(text, at);
    if (!d.valid || !is_xml10_char(d.c)) {
      code_point = d.c;  // a malformed sequence reports its lead byte
      return at;
    }
    at += d.length;
  }
  return std::string_view::npos;
}

std::string hex_code(char32_t c) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
  return digits;
}

void check(std::string_view text, std::string_view label, std::string_view middle) {
  char32_t c = 0;
  if (first_refused(text, c) == std::string_view::npos) return;
  std::string message(label);
  message.append(middle).append(hex_code(c)).append(", which is not permitted in XML 1.0");
  throw ValueError(message);
}

template <bool kAttribute>
void append_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view replacement;
    switch (text[i]) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        replacement = "&quot;";
        break;
      case '\'':
        replacement = "&apos;";
        break;
      case '\r':
        replacement = "&#13;";
        break;
      case '\t':
        if (kAttribute) replacement = "&#9;";
        break;
      case '\n':
        if (kAttribute) replacement = "&#10;";
        break;
      default:
        break;
    }
    if (replacement.empty()) continue;
    out.append(text.substr(plain, i - plain)).append(replacement);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

}  // namespace

bool is_xml10_text(std::string_view text) {
  char32_t c = 0;
  return first_refused(text, c) == std::string_view::npos;
}

void check_xml10_chars(std::string_view text, std::string_view label) {
  check(text, label, " contains U+");
}

void check_xml10_text(std::string_view text, std::string_view label) {
  check(text, label, " contains character U+");
}

void append_escaped_text(std::string& out, std::string_view text) {
  append_escaped<false>(out, text);
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  append_escaped<true>(out, text);
}

std::string normalize_locale_code(std::string_view code) {
  std::string out(code);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  std::size_t start = 0;
  bool first = true;
  while (start <= out.size()) {
    std::size_t end = out.find('-', start);
    if (end == std::string::npos) end = out.size();
    const std::size_t length = end - start;
    bool letters = true;
    for (std::size_t i = start; i < end; ++i) {
      letters = letters && text::is_ascii_letter(static_cast<unsigned char>(out[i]));
    }
    for (std::size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(out[i]);
      const bool upper = !first && letters && (length == 2 || (length == 4 && i == start));
      const bool lower = first || (letters && length == 4 && i != start);
      if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
      if (lower && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
    }
    first = false;
    start = end + 1;
  }
  return out;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_strict(text, at);
    if (d.valid) {
      out.append(text.substr(at, d.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    at += d.length;
  }
  return out;
}

}  // namespace pavix::xml_output
