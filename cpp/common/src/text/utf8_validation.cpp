#include "pavix/text/utf8_validation.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pavix::text {
namespace {

// Bytes from `i` that are ASCII, looking at most up to `n`.
std::size_t ascii_run(const unsigned char* p, std::size_t i, std::size_t n) {
  const std::size_t start = i;
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (mask != 0) return i - start + static_cast<std::size_t>(std::countr_zero(mask));
    i += 16;
  }
#endif
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t high = word & 0x8080808080808080ULL;
    if (high != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return i - start + static_cast<std::size_t>(std::countr_zero(high) / 8);
      break;
    }
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i - start;
}

bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Texts are mostly ASCII, and translations mix ASCII runs (spaces, markup, numbers) with
    // letters of two or three bytes: each run is skipped a block at a time, and a well-formed
    // sequence of two or three bytes is taken in one step.
    if (p[i] < 0x80) {
      i += ascii_run(p, i, n);
      continue;
    }
    const unsigned char b0 = p[i];
    if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < n && continuation(p[i + 1])) {
      i += 2;
      continue;
    }
    // E0 and ED limit their second byte; the other lead bytes of three take any.
    if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && i + 2 < n && continuation(p[i + 1]) &&
        continuation(p[i + 2])) {
      i += 3;
      continue;
    }
    // Everything else, faults included, takes the careful path.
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

}  // namespace pavix::text
