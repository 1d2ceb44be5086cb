/*
 * Checks raw XML text and names against strict UTF-8 and the XML 1.0 rules, and resolves
 * references inside attribute values. The text checks return a fault with its kind, code point and
 * offset, so that the caller can add its own label, while unescape_attribute_value turns faults
 * into thrown errors itself. One templated scan serves both the copying and the checking entry
 * points. No state is kept between calls.
 */
#include "xml/characters.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"

namespace pavix::xml {
namespace {

// Byte classes for the copy loop: 0 copies as it is, 1 needs a closer look.
constexpr std::array<unsigned char, 256> make_byte_classes() {
  std::array<unsigned char, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    // '>' needs the closer look because it may end "]]>", and carriage return because it is
    // rewritten. '<' and '&' count as plain: this scan does not look for markup.
    const bool plain = (b >= 0x20 && b < 0x80 && b != '>') || b == '\t' || b == '\n';
    classes[b] = plain ? 0 : 1;
  }
  return classes;
}
constexpr std::array<unsigned char, 256> kByteClasses = make_byte_classes();

// True when none of the eight bytes of `word` needs a closer look: each is printable ASCII
// other than '>' (tab and line feed, which copy as they are too, take the byte loop).
inline bool plain_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  // Subtracting 0x20 sets the high bit of a byte below it. A borrow spills only out of such a
  // byte, so a neighbour may be flagged wrongly, but the word has failed by then and the yes-or-no
  // answer stays exact.
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
  // The XOR turns '>' (0x3E) into 0, and 0 - 1 gives 0xFF, whose high bit marks the hit.
  const std::uint64_t gt = word ^ (kOnes * '>');
  const std::uint64_t is_gt = (gt - kOnes) & ~gt;
  return ((word | below_space | is_gt) & kHigh) == 0;
}

struct Utf8Char {
  char32_t code_point;
  std::size_t length;  // 0: malformed
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline Utf8Char decode_strict(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  // 0x80-0xBF can only continue a character, and 0xC0 and 0xC1 could only start overlong forms of
  // ASCII.
  if (lead < 0xC2) return {0, 0};
  if (lead < 0xE0) {
    if (available < 2 || (p[1] & 0xC0) != 0x80) return {0, 0};
    return {static_cast<char32_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F)), 2};
  }
  if (lead < 0xF0) {
    if (available < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return {0, 0};
    const char32_t c = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, 3};
  }
  if (lead < 0xF5) {
    if (available < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) {
      return {0, 0};
    }
    const char32_t c =
        ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    if (c < 0x10000 || c > 0x10FFFF) return {0, 0};
    return {c, 4};
  }
  return {0, 0};
}

// With kCopy false `out` is not touched and may be null. With kCopy true, unchanged bytes are
// appended in runs, flushed at a carriage return and at the end. On a fault the flushed part stays
// in `out`: for "a\rb" followed by byte 0x01 it has gained "a" and a line feed, but not "b".
template <bool kCopy>
TextFault scan_character_data(std::string* out, std::string_view raw, bool forbid_cdata_end) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  const std::size_t n = raw.size();
  std::size_t i = 0;
  std::size_t run_start = 0;
  while (i < n) {
    for (std::uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, bytes + i, 8);
      if (!plain_word(word)) break;
    }
    while (i < n && kByteClasses[bytes[i]] == 0) ++i;
    if (i == n) break;
    const unsigned char b = bytes[i];
    if (b == '>') {
      // Looks back only within `raw`. For "a]]>" the '>' is at index 3 and the fault points at
      // index 1, the first bracket.
      if (forbid_cdata_end && i >= 2 && bytes[i - 1] == ']' && bytes[i - 2] == ']') {
        return {TextFault::kCdataEnd, 0, i - 2};
      }
      ++i;
      continue;
    }
    if (b == '\r') {
      if constexpr (kCopy) {
        out->append(raw.data() + run_start, i - run_start);
        out->push_back('\n');
      }
      ++i;
      // A carriage return gives one line feed, with or without a line feed after it. The next run
      // starts behind the pair, so neither original byte is copied.
      if (i < n && bytes[i] == '\n') ++i;
      run_start = i;
      continue;
    }
    // Only control characters get here, since the other bytes below 0x80 were handled above.
    if (b < 0x80) return {TextFault::kForbiddenCharacter, b, i};
    // Two-byte characters (U+0080-U+07FF) are all XML 1.0 characters.
    if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (bytes[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    const Utf8Char c = decode_strict(bytes + i, n - i);
    if (c.length == 0) return {TextFault::kInvalidUtf8, 0, i};
    if (!is_xml10_char(c.code_point)) return {TextFault::kForbiddenCharacter, c.code_point, i};
    i += c.length;
  }
  if constexpr (kCopy) out->append(raw.data() + run_start, n - run_start);
  return {};
}

std::string hex4(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(c));
  return buffer;
}

bool is_name_start(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  }
  // The gaps matter: they keep out U+00D7 and U+00F7, the multiplication and division signs, and
  // U+037E, the Greek question mark.
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
  if (is_name_start(c)) return true;
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

constexpr const std::array<unsigned char, 256>& kAsciiName = name_detail::kAsciiNameClasses;

}  // namespace

void throw_forbidden_character(std::string_view label, char32_t code_point) {
  throw_error(ErrorCode::xml_forbidden_character, label, hex4(code_point));
}

TextFault append_character_data(std::string& out, std::string_view raw, bool forbid_cdata_end) {
  return scan_character_data<true>(&out, raw, forbid_cdata_end);
}

TextFault check_character_data(std::string_view raw, bool forbid_cdata_end) {
  return scan_character_data<false>(nullptr, raw, forbid_cdata_end);
}

// Unlike the scan above, this ignores "]]>". Bytes below 0x20 go through the decoder, so tab and
// line ends are settled by is_xml10_char.
TextFault check_xml10_text(std::string_view raw) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  for (std::size_t i = 0; i < raw.size();) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_strict(bytes + i, raw.size() - i);
    if (c.length == 0) return {TextFault::kInvalidUtf8, 0, i};
    if (!is_xml10_char(c.code_point)) return {TextFault::kForbiddenCharacter, c.code_point, i};
    i += c.length;
  }
  return {};
}

// `raw` must be the view in which the fault was found, because the offset indexes it and is
// printed as counted from its start.
std::string utf8_fault_reason(std::string_view raw, const TextFault& fault) {
  const auto byte = static_cast<unsigned char>(raw[fault.offset]);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "invalid UTF-8 byte 0x%02X at offset %zu", byte,
                fault.offset);
  return buffer;
}

// Takes the text between '&' and ';'. "#x41" selects base 16 and gives 4 * 16 + 1 = 65, 'A'. Only
// a lower-case 'x' marks hexadecimal, so "#X41" fails as decimal. `reason` is written on failure
// alone.
std::optional<char32_t> parse_character_reference(std::string_view body, std::string& reason) {
  if (body.empty() || body[0] != '#') {
    reason = "&" + std::string(body) + "; is not a character reference";
    return std::nullopt;
  }
  std::string_view digits = body.substr(1);
  int base = 10;
  if (!digits.empty() && digits[0] == 'x') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) {
    reason = "&" + std::string(body) + "; has no digits";
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char ch : digits) {
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (base == 16 && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'f')) {
      digit = (ch | 0x20) - 'a' + 10;
    } else {
      reason = "&" + std::string(body) + "; holds a character that is not a " +
               (base == 16 ? "hexadecimal" : "decimal") + " digit";
      return std::nullopt;
    }
    value = value * base + digit;
    // Tested after each digit so that a long run cannot wrap: 16 times 0xFFFFFFFF still fits in 64
    // bits.
    if (value > 0xFFFFFFFFu) {
      reason = "&" + std::string(body) + "; does not fit in 32 bits";
      return std::nullopt;
    }
  }
  // Zero passes here, as it is a scalar value; the caller's XML 1.0 check has to refuse it.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    reason = "&" + std::string(body) + "; is not a Unicode scalar value";
    return std::nullopt;
  }
  return static_cast<char32_t>(value);
}

char predefined_entity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "apos") return '\'';
  if (name == "quot") return '"';
  return 0;
}

bool is_xml_name(std::string_view name) {
  if (name.empty()) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  // Names are nearly always ASCII: decide those bytes without decoding.
  std::size_t i = 0;
  if (bytes[0] < 0x80) {
    if (kAsciiName[bytes[0]] != 2) return false;
    for (i = 1; i < name.size() && bytes[i] < 0x80; ++i) {
      if (kAsciiName[bytes[i]] == 0) return false;
    }
    if (i == name.size()) return true;
  }
  // i is still 0 only when the first byte is not ASCII, so that character must pass the start
  // test. After an ASCII prefix, as in "aé", the weaker test is enough.
  bool first = i == 0;
  for (; i < name.size();) {
    const Utf8Char c = decode_strict(bytes + i, name.size() - i);
    if (c.length == 0) return false;
    if (first ? !is_name_start(c.code_point) : !is_name_char(c.code_point)) return false;
    first = false;
    i += c.length;
  }
  return true;
}

std::string unescape_attribute_value(std::string_view raw, std::string_view label) {
  // Values are nearly always printable ASCII without references: those stay as they are.
  const bool plain = std::all_of(raw.begin(), raw.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80 &&
           c != '&';
  });
  if (plain) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    const std::string_view piece = raw.substr(i, amp == std::string_view::npos ? amp : amp - i);
    const std::size_t before = out.size();
    const TextFault fault = append_character_data(out, piece, false);
    if (fault.kind == TextFault::kInvalidUtf8) {
      throw_error(ErrorCode::xml_undecodable, label, utf8_fault_reason(piece, fault));
    }
    if (fault.kind == TextFault::kForbiddenCharacter) {
      throw_forbidden_character(label, fault.code_point);
    }
    // Literal white space becomes a space; carriage return plus line feed has already shrunk to
    // one line feed, so it gives a single space. Only the piece just added is rewritten: a tab
    // written as "&#9;" is appended later and survives.
    for (std::size_t k = before; k < out.size(); ++k) {
      if (out[k] == '\t' || out[k] == '\n') out[k] = ' ';
    }
    if (amp == std::string_view::npos) break;
    const std::size_t semicolon = raw.find(';', amp + 1);
    if (semicolon == std::string_view::npos) {
      throw_error(ErrorCode::xml_unescape_unterminated, label);
    }
    const std::string_view body = raw.substr(amp + 1, semicolon - amp - 1);
    if (!body.empty() && body[0] == '#') {
      std::string reason;
      const std::optional<char32_t> c = parse_character_reference(body, reason);
      // throw_error must not return here, because the next line reads *c.
      if (!c) throw_error(ErrorCode::xml_unescape_failed, label, reason);
      if (!is_xml10_char(*c)) throw_forbidden_character(label, *c);
      append_utf8(out, *c);
    } else if (const char c = predefined_entity(body)) {
      out.push_back(c);
    } else {
      throw_error(ErrorCode::xml_unescape_unresolved, label, body);
    }
    i = semicolon + 1;
  }
  return out;
}

}  // namespace pavix::xml
