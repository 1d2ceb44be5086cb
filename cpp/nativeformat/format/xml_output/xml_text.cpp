#include "xml_output/xml_text.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pavix/common/error_table.hpp"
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

// True when none of the 8 bytes at `at` is below 0x20 or above 0x7F: all of them are
// characters XML 1.0 allows.
bool plain_ascii_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // (word - 0x20 in every byte) & ~word has the high bit of each byte below 0x20 set.
  return ((word | ((word - 0x20 * kOnes) & ~word)) & kHigh) == 0;
}

// Position and code point of the first character XML 1.0 refuses, or npos.
std::size_t first_refused(std::string_view text, char32_t& code_point) {
  std::size_t at = 0;
  while (at < text.size()) {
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
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
  return digits;
}

void check(std::string_view text, std::string_view label, ErrorCode refusal) {
  char32_t c = 0;
  if (first_refused(text, c) == std::string_view::npos) return;
  throw_error(refusal, label, hex_code(c));
}

// The replacements, and for every byte the number of its replacement in element content
// (text) and in an attribute value (attribute): 0 for the bytes copied as they are.
constexpr std::string_view kReplacements[] = {"",       "&amp;", "&lt;", "&gt;", "&quot;",
                                              "&apos;", "&#13;", "&#9;", "&#10;"};

struct EscapeTable {
  std::uint8_t text[256] = {};
  std::uint8_t attribute[256] = {};
  constexpr EscapeTable() {
    const unsigned char shared[] = {'&', '<', '>', '"', '\'', '\r'};
    for (std::uint8_t n = 0; n < 6; ++n) text[shared[n]] = attribute[shared[n]] = n + 1;
    attribute['\t'] = 7;
    attribute['\n'] = 8;
  }
};

constexpr EscapeTable kEscapes;

#if defined(__SSE2__)
// True when none of the 16 bytes at `at` needs a replacement.
template <bool kAttribute>
bool plain_block(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  __m128i hit = _mm_or_si128(_mm_or_si128(equal('&'), equal('<')), equal('>'));
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_or_si128(equal('"'), equal('\'')), equal('\r')));
  if constexpr (kAttribute) hit = _mm_or_si128(hit, _mm_or_si128(equal('\t'), equal('\n')));
  return _mm_movemask_epi8(hit) == 0;
}
#endif

// Clean runs are appended whole; only the few bytes that need a replacement stop the scan,
// and blocks of 16 bytes without one are passed over at once.
template <bool kAttribute>
void append_escaped(std::string& out, std::string_view text) {
  const std::uint8_t* table = kAttribute ? kEscapes.attribute : kEscapes.text;
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t plain = 0;
  std::size_t i = 0;
  while (i < size) {
    std::size_t end = size;
#if defined(__SSE2__)
    if (size - i >= 16) {
      if (plain_block<kAttribute>(data + i)) {
        i += 16;
        continue;
      }
      end = i + 16;
    }
#endif
    for (; i < end; ++i) {
      const std::uint8_t replacement = table[static_cast<unsigned char>(data[i])];
      if (replacement == 0) continue;
      out.append(data + plain, i - plain).append(kReplacements[replacement]);
      plain = i + 1;
    }
  }
  out.append(data + plain, size - plain);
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

bool needs_space_preserved(std::string_view text) {
  if (text.empty()) return false;
  constexpr std::string_view kEdge = " \t\n\r";
  if (kEdge.find(text.front()) != std::string_view::npos) return true;
  if (kEdge.find(text.back()) != std::string_view::npos) return true;
  return text.find_first_of("\t\n\r") != std::string_view::npos ||
         text.find("  ") != std::string_view::npos;
}

}  // namespace pavix::xml_output
