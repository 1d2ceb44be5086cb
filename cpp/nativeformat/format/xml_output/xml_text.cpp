/*
 * Scans UTF-8 text for characters XML 1.0 refuses, escapes text and attribute values, and brings
 * locale codes to one form. The predicate and both throwing checks rest on the same scan,
 * first_refused, and the two checks differ only in the error code they pass on. The scan and the
 * repair of malformed text share one strict decoder, so both agree on what counts as malformed.
 */
#include "xml_output/xml_text.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/ascii.hpp"
#include "pavix/text/utf8.hpp"
#include "pavix/text/xml_escape.hpp"

namespace pavix::xml_output {
namespace {

// A strict decoder: surrogates and overlong forms are not characters of any XML text.
struct Decoded {
  char32_t c;
  std::size_t length;
  bool valid;
};

// Needs at < text.size(). A surrogate such as U+D800 is marked invalid here even when the decoder
// accepts its three bytes, and the length is kept so that a caller can step over the whole
// sequence.
Decoded decode_strict(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  const text::DecodedCodePoint d = text::decode_utf8(text, at);
  const bool surrogate = d.code_point >= 0xD800 && d.code_point <= 0xDFFF;
  return {d.code_point, d.length, d.valid && !surrogate};
}

// True when none of the 8 bytes at `at` is below 0x20 or above 0x7F: all of them are
// characters XML 1.0 allows.
bool plain_ascii_word(const char* at) {
  // The copy allows a read at any alignment, and byte order does not matter because all eight
  // bytes get the same test.
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  // A tab shows the test: 0x09 - 0x20 leaves 0xE9, whose high bit is set, and ~0x09 has it set
  // too, so the word is not plain. The borrow may also flag the byte above it, which is harmless
  // since the word has already failed.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // (word - 0x20 in every byte) & ~word has the high bit of each byte below 0x20 set.
  return ((word | ((word - 0x20 * kOnes) & ~word)) & kHigh) == 0;
}

// Position and code point of the first character XML 1.0 refuses, or npos.
std::size_t first_refused(std::string_view text, char32_t& code_point) {
  std::size_t at = 0;
  while (at < text.size()) {
    // The size test keeps the eight-byte read inside the text. A word that fails is not yet
    // refused: it may hold a tab, a line feed or a multi-byte character, so the steps below go
    // through it one character at a time.
    if (text.size() - at >= 8 && plain_ascii_word(text.data() + at)) {
      at += 8;
      continue;
    }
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
  // A 32-bit value has at most eight hex digits, so it fits with its terminator; short ones are
  // padded, as U+1 to "0001".
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
  return digits;
}

void check(std::string_view text, std::string_view label, ErrorCode refusal) {
  char32_t c = 0;
  if (first_refused(text, c) == std::string_view::npos) return;
  throw_error(refusal, label, hex_code(c));
}

}  // namespace

bool is_xml10_text(std::string_view text) {
  char32_t c = 0;
  return first_refused(text, c) == std::string_view::npos;
}

void check_xml10_chars(std::string_view text, std::string_view label) {
  check(text, label, ErrorCode::xml_output_forbidden_character);
}

void check_xml10_text(std::string_view text, std::string_view label) {
  check(text, label, ErrorCode::xml_forbidden_character);
}

// Both quotes are written as entities everywhere, so a text reads the same in any place.
constexpr unsigned kTextEscapes =
    text::kXmlText | text::kEscapeDoubleQuote | text::kEscapeApostrophe;
constexpr unsigned kAttributeEscapes = text::kXmlAttribute | text::kEscapeApostrophe;

void append_escaped_text(std::string& out, std::string_view text) {
  text::append_xml_escaped<kTextEscapes>(out, text);
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  text::append_xml_escaped<kAttributeEscapes>(out, text);
}

// For example, "ZH_hant_tw" first becomes "ZH-hant-tw" and then "zh-Hant-TW", while the "419" of
// "es-419" stays because it has no letters.
std::string normalize_locale_code(std::string_view code) {
  std::string out(code);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  std::size_t start = 0;
  bool first = true;
  // The last subtag sets start to size + 1, which ends the loop; an empty subtag after a final
  // hyphen is still visited and changes nothing.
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
      // The first subtag is lower-cased whatever its length or content; the later rules need a
      // subtag made of letters alone.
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
  // Only a first guess: U+FFFD takes three bytes, so replacing a shorter malformed sequence makes
  // the result longer than the input.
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

bool needs_space_preserved(std::string_view text) {
  // front() and back() below need at least one character.
  if (text.empty()) return false;
  constexpr std::string_view kEdge = " \t\n\r";
  if (kEdge.find(text.front()) != std::string_view::npos) return true;
  if (kEdge.find(text.back()) != std::string_view::npos) return true;
  // A single space between words is no reason to preserve: "a b" gives false, "a  b" with two
  // spaces gives true.
  return text.find_first_of("\t\n\r") != std::string_view::npos ||
         text.find("  ") != std::string_view::npos;
}

}  // namespace pavix::xml_output
