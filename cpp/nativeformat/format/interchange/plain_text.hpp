// The bytes a quoted string of the interchange text holds as they are: everything but '"',
// '\\' and the controls below U+0020, which are escaped. The lexer copies runs of them in one
// piece and the writer measures and copies them the same way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pavix::interchange {

inline bool plain_string_byte(unsigned char b) {
  return b >= 0x20 && b != '"' && b != '\\';
}

// The index of the first byte at or after `at` that is not plain, or text.size(). Texts are
// mostly plain, so eight bytes are tested at a time: a byte is flagged when it is below 0x20
// or equal to '"' or '\\' (zero after the xor); the lowest flag is exact, since a false flag
// can only come from the borrow of a true one below it.
inline std::size_t plain_run_end(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= text.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, 8);
      const std::uint64_t quote = word ^ (kOnes * '"');
      const std::uint64_t backslash = word ^ (kOnes * '\\');
      const std::uint64_t flags = ((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) |
                                  ((backslash - kOnes) & ~backslash);
      if (flags & kHigh) return at + static_cast<std::size_t>(std::countr_zero(flags & kHigh)) / 8;
    }
  }
  while (at < text.size() && plain_string_byte(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

}  // namespace pavix::interchange
