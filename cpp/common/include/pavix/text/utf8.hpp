// UTF-8 decoding and encoding as the engines need it. Texts from the interpreter may carry
// encoded surrogates (from strings with lone surrogates); the decoder accepts them as code
// points, so nothing a caller wrote is lost or misplaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::text {

// Bytes of the sequence a lead byte starts (1 for ASCII and for a stray continuation byte).
inline std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

struct DecodedCodePoint {
  char32_t code_point;
  std::size_t length;  // bytes consumed, at least 1
  bool valid;          // false: a malformed or cut sequence, reported as its lead byte
};

// Appends one code point as UTF-8, as it stands: a surrogate becomes its three-byte sequence
// and nothing is replaced. Inline because scanners call it once per non-ASCII character.
inline void append_utf8(std::string& out, char32_t c) {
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

// The code point starting at byte `at` (< text.size()). A malformed or cut sequence decodes
// as its lead byte with length 1 and `valid` false, so a scan always moves on.
DecodedCodePoint decode_utf8(std::string_view text, std::size_t at);

// Code points UTF-8 cannot carry (surrogates, values above U+10FFFF) become U+FFFD.
std::string encode_utf8(std::u32string_view text);

// As encode_utf8, but a surrogate is encoded as its three bytes (the interpreter's
// "surrogatepass"), so a caller's text with lone surrogates survives into a message.
std::string encode_utf8_keeping_surrogates(std::u32string_view text);

// `text` holds ASCII only; each byte becomes one code point.
std::u32string widen_ascii(std::string_view text);

// The number of code points in `text` (valid UTF-8 assumed: lead bytes are counted).
std::size_t code_point_count(std::string_view text);

}  // namespace pavix::text
