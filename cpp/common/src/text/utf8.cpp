#include "pavix/text/utf8.hpp"

namespace pavix::text {

DecodedCodePoint decode_utf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 1) return {lead, 1, true};
  if (length == 0 || at + length > text.size()) return {lead, 1, false};
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {lead, 1, false};
    code_point = (code_point << 6) | (byte(k) & 0x3F);
  }
  return {code_point, length, true};
}

namespace {

std::string encode(std::u32string_view text, bool keep_surrogates) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if ((!keep_surrogates && c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string encode_utf8(std::u32string_view text) {
  return encode(text, false);
}

std::string encode_utf8_keeping_surrogates(std::u32string_view text) {
  return encode(text, true);
}

std::u32string widen_ascii(std::string_view text) {
  return std::u32string(text.begin(), text.end());
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace pavix::text
