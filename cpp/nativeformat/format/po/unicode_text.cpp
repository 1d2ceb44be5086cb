#include "po/unicode_text.hpp"

#include <cstdint>

namespace pavix::po {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::size_t white_space_length_at(std::string_view s, std::size_t at) {
  if (at >= s.size()) return 0;
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return is_white_space(b0) ? 1 : 0;
  // Every White_Space character above ASCII starts with C2, E1, E2 or E3.
  if (b0 == 0xC2 && at + 1 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[at + 1]);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
  }
  if ((b0 == 0xE1 || b0 == 0xE2 || b0 == 0xE3) && at + 2 < s.size()) {
    const char32_t c = (char32_t(b0 & 0x0F) << 12) |
                       (char32_t(static_cast<unsigned char>(s[at + 1]) & 0x3F) << 6) |
                       char32_t(static_cast<unsigned char>(s[at + 2]) & 0x3F);
    return is_white_space(c) ? 3 : 0;
  }
  return 0;
}

std::string_view trim_start(std::string_view s) {
  std::size_t at = 0;
  while (std::size_t n = white_space_length_at(s, at)) at += n;
  return s.substr(at);
}

std::string_view trim_end(std::string_view s) {
  for (;;) {
    if (s.empty()) return s;
    // The last character starts at most three bytes before the end.
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
      --start;
    if (white_space_length_at(s, start) != s.size() - start) return s;
    s.remove_suffix(s.size() - start);
  }
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII runs are the common case: skip eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      __builtin_memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char b0 = p[i];
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 3;
      if (b0 == 0xE0) low = 0xA0;
      if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 4;
      if (b0 == 0xF0) low = 0x90;
      if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return Utf8Fault{i, 1};
    }
    for (std::size_t k = 1; k < need; ++k) {
      if (i + k >= n) return Utf8Fault{i, 0};
      const unsigned char b = p[i + k];
      const unsigned char lo = k == 1 ? low : 0x80;
      const unsigned char hi = k == 1 ? high : 0xBF;
      if (b < lo || b > hi) return Utf8Fault{i, k};
    }
    i += need;
  }
  return std::nullopt;
}

std::string describe_utf8_fault(const Utf8Fault& fault) {
  if (fault.invalid_length == 0)
    return "incomplete utf-8 byte sequence from index " + std::to_string(fault.valid_up_to);
  return "invalid utf-8 sequence of " + std::to_string(fault.invalid_length) +
         " bytes from index " + std::to_string(fault.valid_up_to);
}

}  // namespace pavix::po
