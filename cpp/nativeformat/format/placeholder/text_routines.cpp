/*
 * Reads the raw bytes of placeholder candidates: where a bracket closes, which key opens a field,
 * how far a run of key or identifier characters goes, and which value type a type word names. The
 * functions keep no state between calls and hand back byte offsets, views of the caller's text or
 * small values. The loops over keys and identifiers take ASCII bytes as they are and decode only
 * longer sequences, advancing by whole characters. scan_brackets is the one that compares single
 * bytes, and it reports broken limits by throwing.
 */
#include "placeholder/text_routines.hpp"

#include <algorithm>
#include <array>

#include "pavix/text/unicode_alphanumeric.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::placeholder {
namespace {

bool is_identifier_char(char32_t c) {
  return c == '_' || text::is_unicode_alphanumeric(c);
}

}  // namespace

// The byte at `open_at` must be `open`: it raises the unsigned depth from 0 to 1, and a `close`
// met first would wrap it. `reported_at` must not lie after `open_at`, since the size check
// subtracts it.
std::optional<std::size_t> scan_brackets(std::string_view text, std::size_t open_at,
                                         std::size_t reported_at, char open, char close,
                                         const PlaceholderOptions& options) {
  std::uint64_t depth = 0;
  bool escaped = false;
  char quote = 0;
  for (std::size_t i = open_at; i < text.size(); ++i) {
    // Measured from `reported_at`, not from the bracket, so anything between the two counts
    // towards the limit. An offset exactly at the limit still passes.
    if (i - reported_at > options.max_placeholder_bytes) {
      throw placeholder_too_large(reported_at, options.max_placeholder_bytes);
    }
    const char c = text[i];
    // Escapes are handled before quotes, so a backslash also works inside a quoted run: in
    // {"a\"}"} the second quote does not end the run and the first } is skipped.
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == open) {
      if (++depth > options.max_nesting) throw nesting_too_deep(reported_at, options.max_nesting);
    } else if (c == close) {
      if (--depth == 0) return i;
    }
  }
  return std::nullopt;
}

// For " user.name , x" with "," as delimiter, the key is [1, 10) and delimiter_at is 11. Reaching
// `end` without a delimiter is no failure: delimiter_at is then where the loop stopped.
KeyScan scan_key(std::string_view text, std::size_t start, std::size_t end,
                 const ByteSet& delimiters) {
  std::size_t square_depth = 0;
  char quote = 0;
  // `end` doubles as "no key character seen yet", which works because a key character always
  // starts before `end`.
  std::size_t key_start = end;
  std::size_t key_end = end;
  bool space_after_key = false;
  std::size_t i = start;
  for (; i < end;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Tested before white space and key characters, so a delimiter that is itself a key character,
    // such as ":", still ends the key.
    if (quote == 0 && square_depth == 0 && delimiters.contains(static_cast<char>(lead))) break;
    const std::size_t length = text::utf8_sequence_length(lead);
    const char32_t c = lead < 0x80 ? lead : text::decode_utf8(text, i).code_point;
    if (text::is_unicode_white_space(c)) {
      // Leading space is ignored and trailing space is tolerated, but a key character after it
      // makes the scan invalid, even inside quotes: "a b" fails.
      space_after_key = key_start != end;
      i += length;
      continue;
    }
    // A backslash, brace or parenthesis can never be part of a key; the delimiter search
    // would only see them inside the key, so the key has already failed.
    if (!is_key_char(c) || space_after_key) return {};
    if (c == '"' || c == '\'') {
      if (quote == 0) {
        quote = static_cast<char>(c);
      } else if (quote == static_cast<char>(c)) {
        quote = 0;
      }
    } else if (quote == 0 && c == '[') {
      // Only square brackets need a depth, as braces and parentheses have already failed the key
      // test. An unmatched ] stays part of the key and leaves the depth at 0.
      ++square_depth;
    } else if (quote == 0 && c == ']' && square_depth > 0) {
      --square_depth;
    }
    if (key_start == end) key_start = i;
    key_end = i + length;
    i += length;
  }
  if (key_start == end) return {KeyScan::Kind::empty, {}, i};
  return {KeyScan::Kind::key, {key_start, key_end}, i};
}

bool is_key_char(char32_t c) {
  switch (c) {
    case '"':
    case '\'':
    case '-':
    case '.':
    case '/':
    case ':':
    case '[':
    case ']':
      return true;
    default:
      return is_identifier_char(c);
  }
}

std::size_t key_chars_end(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t i = start;
  while (i < end) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const char32_t c = lead < 0x80 ? lead : text::decode_utf8(text, i).code_point;
    if (!is_key_char(c)) break;
    i += text::utf8_sequence_length(lead);
  }
  // A sequence that begins before `end` but runs past it would carry `i` beyond the range, so the
  // result is clamped.
  return std::min(i, end);
}

bool passes_key_test(std::string_view text, std::size_t start, std::size_t end) {
  return start < end && key_chars_end(text, start, end) == end;
}

std::size_t identifier_end(std::string_view text, std::size_t start, std::size_t end,
                           bool with_dots) {
  std::size_t i = start;
  while (i < end) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const char32_t c = lead < 0x80 ? lead : text::decode_utf8(text, i).code_point;
    if (!(is_identifier_char(c) || (with_dots && c == '.'))) break;
    i += text::utf8_sequence_length(lead);
  }
  return std::min(i, end);
}

namespace {

std::string_view skip_leading_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = text::unicode_white_space_length_at(text, i);
    if (length == 0) break;
    i += length;
  }
  return text.substr(i);
}

// Whether `text` begins with `prefix` (lower case) when its ASCII letters are lower-cased.
bool begins_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Only the start of the word is compared, ignoring ASCII case: " Plural, one" gives number,
// "datetime" gives date, and an empty text gives any.
PlaceholderValueType type_word_value_type(std::string_view text) {
  const std::string_view word = skip_leading_space(text);
  if (begins_folded(word, "number") || begins_folded(word, "plural") ||
      begins_folded(word, "selectordinal")) {
    return PlaceholderValueType::number;
  }
  if (begins_folded(word, "date")) return PlaceholderValueType::date;
  if (begins_folded(word, "time")) return PlaceholderValueType::time;
  return PlaceholderValueType::any;
}

bool begins_after_space(std::string_view text, std::string_view prefix) {
  return skip_leading_space(text).starts_with(prefix);
}

}  // namespace pavix::placeholder
