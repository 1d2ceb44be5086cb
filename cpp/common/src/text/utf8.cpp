#include "pavix/text/utf8.hpp"

#include <cstdint>
#include <cstring>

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
  // Every byte but a continuation byte (10xxxxxx) starts a code point; readers count the
  // columns of whole lines, so continuation bytes are counted eight at a time.
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t continuation = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // One bit per continuation byte, moved to the bottom of its byte and summed by the
    // multiplication into the top byte (at most 8, so no carry between bytes).
    const std::uint64_t flags = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
    continuation += static_cast<std::size_t>((flags * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) {
    if ((static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) ++continuation;
  }
  return n - continuation;
}

}  // namespace pavix::text
