/*
 * Changes the case of UTF-8 text and folds it for caseless comparison. ASCII takes a bytewise
 * path; for other text the upper and lower mappings convert to UTF-16, let ICU map the whole
 * string and convert back. Malformed input is an error on that route, whereas folding a text
 * copies malformed bytes through unchanged.
 */
#include "pavix/text/unicode_case.hpp"
#include "pavix/common/error_table.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

#include "pavix/common/errors.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::text {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string to_utf16(std::string_view text) {
  // One UTF-16 unit per input byte is enough: sequences of one to three bytes give one unit and
  // four bytes give two. An exactly full buffer only makes ICU warn about the missing terminator,
  // which U_FAILURE does not count.
  std::u16string out(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw_error(ErrorCode::text_not_utf8);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string to_utf8(const std::u16string& text) {
  // A unit needs at most three bytes, and a surrogate pair takes four for its two units. An
  // unpaired surrogate makes the conversion fail.
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
              static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw_error(ErrorCode::text_not_encodable);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

template <class Map>
std::string map_case(std::string_view text, Map map) {
  const std::u16string wide = to_utf16(text);
  // Full mappings can grow a text (one character becomes up to three).
  std::u16string out(wide.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = map(out.data(), static_cast<int32_t>(out.size()), wide.data(),
                             static_cast<int32_t>(wide.size()), "", &status);
  if (U_FAILURE(status)) throw_error(ErrorCode::case_change_failed);
  out.resize(static_cast<std::size_t>(length));
  return to_utf8(out);
}

}  // namespace

std::string lower_text(std::string_view text) {
  // The root mappings of ASCII letters are just this shift by 32, so the shortcut gives the same
  // result without two conversions.
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  return map_case(text, u_strToLower);
}

std::string upper_text(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  return map_case(text, u_strToUpper);
}

std::string title_first_lower_rest(std::string_view text) {
  if (text.empty()) return {};
  // The clamp matters when the text ends inside its first character: a start beyond the end would
  // make the last `substr` throw std::out_of_range.
  const std::size_t first =
      std::min(utf8_sequence_length(static_cast<unsigned char>(text[0])), text.size());
  std::string head = upper_text(text.substr(0, first));
  // Titlecase can differ from uppercase outside ASCII: U+01C6 (dž) uppercases to U+01C4 (DŽ) but
  // titlecases to U+01C5 (Dž), so the uppercased head is replaced.
  if (!is_ascii(text.substr(0, first))) {
    const std::u16string wide = to_utf16(text.substr(0, first));
    UChar32 c = 0;
    std::size_t i = 0;
    U16_NEXT(wide.data(), i, wide.size(), c);
    head.clear();
    append_utf8(head, static_cast<char32_t>(u_totitle(c)));
  }
  return head + lower_text(text.substr(first));
}

void append_casefolded(std::u32string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return;
  }
  // A surrogate is no character by itself and has no folding, so it passes through as it is.
  if (c >= 0xD800 && c <= 0xDFFF) {
    out.push_back(c);
    return;
  }
  // ICU keeps the full folding out of its public per-character API: fold a one-character
  // string instead.
  UChar in[2];
  // Units written by U16_APPEND_UNSAFE, which checks no bounds: one, or two for a code point above
  // U+FFFF, hence the size of `in`.
  int32_t in_length = 0;
  U16_APPEND_UNSAFE(in, in_length, static_cast<UChar32>(c));
  UChar folded[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strFoldCase(folded, 8, in, in_length, U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) {
    out.push_back(c);
    return;
  }
  // One character can fold to several: U+00DF (ß) appends two code points, s and s.
  for (int32_t i = 0; i < length;) {
    UChar32 mapped = 0;
    U16_NEXT(folded, i, length, mapped);
    out.push_back(static_cast<char32_t>(mapped));
  }
}

std::string casefold_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::u32string folded;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      out.push_back(lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead + 32)
                                               : static_cast<char>(lead));
      ++at;
      continue;
    }
    const DecodedCodePoint decoded = decode_utf8(text, at);
    // Only the one malformed byte is copied, and decoding resumes at the byte after it.
    if (!decoded.valid) {
      out.append(text.substr(at, decoded.length));
    } else {
      folded.clear();
      append_casefolded(folded, decoded.code_point);
      for (char32_t c : folded) append_utf8(out, c);
    }
    at += decoded.length;
  }
  return out;
}

bool is_all_letters(std::string_view text) {
  if (text.empty()) return false;
  const std::u16string wide = to_utf16(text);
  std::size_t i = 0;
  while (i < wide.size()) {
    UChar32 c = 0;
    // Joins surrogate pairs, so a letter above U+FFFF is tested whole and not as two halves that
    // are no letters.
    U16_NEXT(wide.data(), i, wide.size(), c);
    if (!u_isalpha(c)) return false;
  }
  return true;
}

}  // namespace pavix::text
