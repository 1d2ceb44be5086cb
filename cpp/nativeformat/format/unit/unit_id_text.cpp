/*
 * Writes a unit id as a prefixed hexadecimal marker and reads it back. Encoding accepts any bytes,
 * while decoding checks the prefix, then the digits, then the decoded bytes, and gives up at the
 * first failure.
 */
#include "unit/unit_id_text.hpp"

#include <cstdint>

namespace pavix::unit {
namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool xml10_allows(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF) whose every character XML 1.0 allows.
bool is_xml_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms.
      length = 2;
      c = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      minimum = 0x10000;
    } else {
      return false;
    }
    // Comes before the continuation bytes are read, so a character cut off at the end is refused
    // without reading past it.
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // The lead alone does not rule these out: E0 80 80 gives 0, below the minimum 0x800; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    if (!xml10_allows(c)) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string encode_unit_id(std::string_view id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string marker;
  marker.reserve(kUnitIdMarkerPrefix.size() + 2 * id.size());
  marker.append(kUnitIdMarkerPrefix);
  for (char byte : id) {
    // Unsigned first, since a negative char would shift to a negative index. Byte 0x6A becomes
    // "6a".
    const auto b = static_cast<std::uint8_t>(byte);
    marker.push_back(kDigits[b >> 4]);
    marker.push_back(kDigits[b & 0xF]);
  }
  return marker;
}

std::optional<std::string> decode_unit_id(std::string_view text) {
  if (!text.starts_with(kUnitIdMarkerPrefix)) return std::nullopt;
  const std::string_view digits = text.substr(kUnitIdMarkerPrefix.size());
  // The even count also keeps digits[i + 1] below in range.
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  std::string id;
  id.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hex_digit_value(digits[i]);
    const int low = hex_digit_value(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id.push_back(static_cast<char>((high << 4) | low));
  }
  // Encoding makes no such check, so an id holding byte 0x01 gets a marker that is not read back.
  if (!is_xml_utf8(id)) return std::nullopt;
  return id;
}

}  // namespace pavix::unit
