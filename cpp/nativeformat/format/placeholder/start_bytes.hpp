// Finding the bytes that can begin a placeholder ("{", "$", "%", "\", "~"). Most text holds
// none of them, so the scan jumps from one to the next sixteen bytes at a time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pavix::placeholder {

inline constexpr std::array<bool, 256> kStartBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'{', '$', '%', '\\', '~'}) table[c] = true;
  return table;
}();

// The first start byte at or after `from`, or text.size() when there is none.
inline std::size_t next_start_byte(std::string_view text, std::size_t from) {
  const std::size_t n = text.size();
  std::size_t p = from;
#if defined(__SSE2__)
  const __m128i brace = _mm_set1_epi8('{');
  const __m128i dollar = _mm_set1_epi8('$');
  const __m128i percent = _mm_set1_epi8('%');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i tilde = _mm_set1_epi8('~');
  for (; p + 16 <= n; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, brace), _mm_cmpeq_epi8(chunk, dollar)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, percent), _mm_cmpeq_epi8(chunk, backslash)),
                     _mm_cmpeq_epi8(chunk, tilde)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (p < n && !kStartBytes[static_cast<unsigned char>(text[p])]) ++p;
  return p;
}

}  // namespace pavix::placeholder
