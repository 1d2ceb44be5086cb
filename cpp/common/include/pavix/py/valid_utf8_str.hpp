// Making a `str` of UTF-8 that was checked when it was read (the XML readers accept only
// strict UTF-8). The width of the result is known after one pass over the bytes, so each
// character is written once; CPython's decoder, which must check as it goes, starts from an
// ASCII guess and widens and copies the string as wider characters turn up.
#pragma once

#include <Python.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pavix::py {
namespace valid_utf8_detail {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight ASCII bytes as eight code units.
template <class Unit>
inline void widen8(const unsigned char* p, Unit* out) {
  if constexpr (sizeof(Unit) == 1) {
    std::memcpy(out, p, 8);
#if defined(__SSE2__)
  } else if constexpr (sizeof(Unit) == 2) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#endif
  } else {
    for (std::size_t k = 0; k < 8; ++k) out[k] = static_cast<Unit>(p[k]);
  }
}

// Decodes `n` bytes of valid UTF-8 into `out`, which has room for every code point.
template <class Unit>
void decode(const unsigned char* p, std::size_t n, Unit* out) {
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & kHighBits) == 0) {
        widen8(p + i, out);
        out += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      *out++ = static_cast<Unit>(lead);
      i += 1;
    } else if (lead < 0xE0) {
      *out++ = static_cast<Unit>(((lead & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu));
      i += 2;
    } else if (lead < 0xF0) {
      *out++ = static_cast<Unit>(((lead & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) |
                                 (p[i + 2] & 0x3Fu));
      i += 3;
    } else {
      *out++ = static_cast<Unit>(((lead & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) |
                                 ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu));
      i += 4;
    }
  }
}

}  // namespace valid_utf8_detail

// A new `str` of `text`, which must be valid UTF-8 (not checked here); null with an exception
// set when memory runs out.
inline PyObject* str_from_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t ascii = 0;
  for (std::uint64_t word; ascii + 8 <= n; ascii += 8) {
    std::memcpy(&word, p + ascii, 8);
    if ((word & valid_utf8_detail::kHighBits) != 0) break;
  }
  while (ascii < n && p[ascii] < 0x80) ++ascii;
  if (ascii == n) {
    PyObject* str = PyUnicode_New(static_cast<Py_ssize_t>(n), 0x7F);
    if (str != nullptr) std::memcpy(PyUnicode_1BYTE_DATA(str), p, n);
    return str;
  }
  // The length is the byte count less the continuation bytes (10xxxxxx); the width follows
  // from the leads (11xxxxxx): C2-C3 start U+0080-U+00FF, C4-EF U+0100-U+FFFF, F0-F4 the rest.
  // Eight bytes at a time: bit 7 of each byte of `w << k` is bit 7 - k of that byte.
  constexpr std::uint64_t kHigh = valid_utf8_detail::kHighBits;
  std::size_t continuation = 0;
  std::uint64_t wide = 0;    // bit 7 set in a byte: a lead of U+0100 and above
  std::uint64_t astral = 0;  // bit 7 set in a byte: a lead of U+10000 and above
  std::size_t i = ascii;
  for (std::uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, p + i, 8);
    const std::uint64_t lead = w & (w << 1) & kHigh;
    // One bit per continuation byte, at bit 0 of its byte; the product sums them in the top
    // byte (eight at most, so nothing carries).
    const std::uint64_t marks = (w & ~(w << 1) & kHigh) >> 7;
    continuation += static_cast<std::size_t>((marks * 0x0101010101010101ULL) >> 56);
    // A byte of at most 0x3C plus 0x7F carries into bit 7 exactly when it is not zero.
    wide |= lead & ((w & 0x3C3C3C3C3C3C3C3CULL) + 0x7F7F7F7F7F7F7F7FULL);
    astral |= lead & (w << 2) & (w << 3);
  }
  for (; i < n; ++i) {
    const unsigned char b = p[i];
    continuation += (b & 0xC0) == 0x80;
    wide |= b >= 0xC4;
    astral |= b >= 0xF0;
  }
  const Py_UCS4 widest = astral != 0 ? 0x10FFFF : wide != 0 ? 0xFFFF : 0xFF;
  PyObject* str = PyUnicode_New(static_cast<Py_ssize_t>(n - continuation), widest);
  if (str == nullptr) return nullptr;
  switch (PyUnicode_KIND(str)) {
    case PyUnicode_1BYTE_KIND:
      valid_utf8_detail::decode(p, n, PyUnicode_1BYTE_DATA(str));
      break;
    case PyUnicode_2BYTE_KIND:
      valid_utf8_detail::decode(p, n, PyUnicode_2BYTE_DATA(str));
      break;
    default:
      valid_utf8_detail::decode(p, n, PyUnicode_4BYTE_DATA(str));
      break;
  }
  return str;
}

}  // namespace pavix::py
