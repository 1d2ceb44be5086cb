// Escaping of text written into XML and HTML markup, one routine for every writer. `&` and
// `<` always become entities; each writer names the other characters it replaces, as the
// place the text goes needs: `>` and the quotes around an attribute value, and the white
// space a conforming reader would normalise (a carriage return anywhere; tab and line feed in
// an attribute value). Everything else is copied byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pavix::text {

// The characters replaced besides `&` and `<`, as a set of flags.
enum XmlEscape : unsigned {
  kEscapeGreaterThan = 1u << 0,     // > as &gt;
  kEscapeDoubleQuote = 1u << 1,     // " as &quot;
  kEscapeApostrophe = 1u << 2,      // ' as &apos;
  kEscapeApostropheHtml = 1u << 3,  // ' as &#x27;, the form HTML 4 readers also know
  kEscapeCarriageReturn = 1u << 4,  // \r as &#13;
  kEscapeTabLineFeed = 1u << 5,     // \t as &#9; and \n as &#10;
};

// Element content that keeps every character a reader gives back: the markup characters and
// the carriage return a parser would turn into a line feed.
inline constexpr unsigned kXmlText = kEscapeGreaterThan | kEscapeCarriageReturn;
// A double-quoted attribute value that a reader gives back as it was.
inline constexpr unsigned kXmlAttribute = kXmlText | kEscapeDoubleQuote | kEscapeTabLineFeed;

namespace xml_escape_detail {

inline constexpr std::string_view kReplacements[] = {"",       "&amp;",  "&lt;",  "&gt;", "&quot;",
                                                     "&apos;", "&#x27;", "&#13;", "&#9;", "&#10;"};

// For every byte the number of its replacement in kReplacements, 0 for a byte copied as is.
template <unsigned kSet>
constexpr std::array<std::uint8_t, 256> replacement_table() {
  std::array<std::uint8_t, 256> table{};
  table['&'] = 1;
  table['<'] = 2;
  if constexpr ((kSet & kEscapeGreaterThan) != 0) table['>'] = 3;
  if constexpr ((kSet & kEscapeDoubleQuote) != 0) table['"'] = 4;
  if constexpr ((kSet & kEscapeApostrophe) != 0) table['\''] = 5;
  if constexpr ((kSet & kEscapeApostropheHtml) != 0) table['\''] = 6;
  if constexpr ((kSet & kEscapeCarriageReturn) != 0) table['\r'] = 7;
  if constexpr ((kSet & kEscapeTabLineFeed) != 0) table['\t'] = 8;
  if constexpr ((kSet & kEscapeTabLineFeed) != 0) table['\n'] = 9;
  return table;
}

template <unsigned kSet>
inline constexpr std::array<std::uint8_t, 256> kTable = replacement_table<kSet>();

#if defined(__SSE2__)
// True when none of the 16 bytes at `at` needs a replacement.
template <unsigned kSet>
bool plain_block(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  __m128i hit = _mm_or_si128(equal('&'), equal('<'));
  if constexpr ((kSet & kEscapeGreaterThan) != 0) hit = _mm_or_si128(hit, equal('>'));
  if constexpr ((kSet & kEscapeDoubleQuote) != 0) hit = _mm_or_si128(hit, equal('"'));
  if constexpr ((kSet & (kEscapeApostrophe | kEscapeApostropheHtml)) != 0)
    hit = _mm_or_si128(hit, equal('\''));
  if constexpr ((kSet & kEscapeCarriageReturn) != 0) hit = _mm_or_si128(hit, equal('\r'));
  if constexpr ((kSet & kEscapeTabLineFeed) != 0)
    hit = _mm_or_si128(hit, _mm_or_si128(equal('\t'), equal('\n')));
  return _mm_movemask_epi8(hit) == 0;
}
#endif

}  // namespace xml_escape_detail

// Hands `text` to `put` (called with std::string_view pieces) with `&`, `<` and the
// characters of `kSet` replaced. Clean runs go out whole; blocks of 16 bytes without a
// character to replace are passed over at once.
template <unsigned kSet, class Put>
void put_xml_escaped(std::string_view text, Put&& put) {
  const std::array<std::uint8_t, 256>& table = xml_escape_detail::kTable<kSet>;
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t plain = 0;
  std::size_t i = 0;
  while (i < size) {
    std::size_t end = size;
#if defined(__SSE2__)
    if (size - i >= 16) {
      if (xml_escape_detail::plain_block<kSet>(data + i)) {
        i += 16;
        continue;
      }
      end = i + 16;
    }
#endif
    for (; i < end; ++i) {
      const std::uint8_t replacement = table[static_cast<unsigned char>(data[i])];
      if (replacement == 0) continue;
      if (i > plain) put(std::string_view(data + plain, i - plain));
      put(xml_escape_detail::kReplacements[replacement]);
      plain = i + 1;
    }
  }
  if (size > plain) put(std::string_view(data + plain, size - plain));
}

// Appends `text` to `out` with `&`, `<` and the characters of `kSet` replaced.
template <unsigned kSet>
void append_xml_escaped(std::string& out, std::string_view text) {
  put_xml_escaped<kSet>(text, [&out](std::string_view piece) { out.append(piece); });
}

// `text` with `&`, `<` and the characters of `kSet` replaced.
template <unsigned kSet>
std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped<kSet>(out, text);
  return out;
}

}  // namespace pavix::text
