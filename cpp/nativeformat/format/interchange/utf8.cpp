/*
 * Measures the valid UTF-8 at the front of a byte string by walking it once, eight ASCII bytes at
 * a time where possible and one sequence at a time elsewhere. A helper judges each non-ASCII lead
 * byte and gives the sequence's length or 0, and the first 0 ends the walk.
 */
#include "interchange/utf8.hpp"

#include <cstring>

namespace pavix::interchange {
namespace {

// The top bit of each of eight bytes; a word with none of them set is all ASCII, whatever the
// machine's byte order.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Length of the valid sequence starting at `at` (a non-ASCII lead byte), or 0.
std::size_t valid_sequence_length(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  // The bound is tested before the read, so a sequence cut off by the end of the input gives 0.
  auto continuation = [&](std::size_t i) { return i < available && (p[i] & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (available < 2) return 0;
    const unsigned char second = p[1];
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // surrogate
    return continuation(1) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (available < 2) return 0;
    const unsigned char second = p[1];
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
    return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & kHighBits) break;
      i += 8;
    }
    if (i >= size) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = valid_sequence_length(p + i, size - i);
    // Stops at the lead byte, so the prefix never ends inside a character: "a" followed by E2 82
    // gives 1.
    if (length == 0) return i;
    i += length;
  }
  return size;
}

}  // namespace pavix::interchange
