/*
 * Encodes UTF-32 text as UTF-8 and widens ASCII bytes to UTF-32.
 */
#include "messages/utf8.hpp"

namespace pavix::messages {

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form, so each becomes U+FFFD, and the
    // output stays valid UTF-8.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Widens byte by byte without decoding, so the input must be below 0x80 throughout; a multi-byte
// character would come out as several wrong ones.
std::u32string from_ascii(std::string_view text) {
  return std::u32string(text.begin(), text.end());
}

}  // namespace pavix::messages
