/*
 * Turns texts into the form matching compares and cuts texts into pieces at white space. One
 * shared loop normalizes in a single pass over the code points, and its two public wrappers differ
 * only in whether U+001F counts as white space. For the canonical form the placeholders are
 * replaced first and that result is normalized, so the signature is made before any folding.
 */
#include "matching/match_text.hpp"

#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/unicode_case.hpp"
#include "pavix/text/utf8.hpp"
#include "placeholder/canonical.hpp"
#include "placeholder/options.hpp"

namespace pavix::matching {
namespace {

constexpr char32_t kUnitSeparator = 0x1F;

std::string normalized(std::string_view value, bool keep_unit_separator) {
  std::string out;
  out.reserve(value.size());
  std::u32string folded;
  bool pending_space = false;
  for (std::size_t at = 0; at < value.size();) {
    const text::DecodedCodePoint decoded = text::decode_utf8(value, at);
    const char32_t c = decoded.code_point;
    const bool space = decoded.valid && text::is_interpreter_space(c) &&
                       !(keep_unit_separator && c == kUnitSeparator);
    if (space) {
      // A space is only noted here and written before the next kept character, so leading and
      // trailing runs leave nothing: " A  b " gives "a b".
      pending_space = !out.empty();
    } else {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      if (!decoded.valid) {
        out.append(value.substr(at, decoded.length));
      } else if (c < 0x80) {
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
      } else {
        folded.clear();
        // Folding can turn one code point into several (U+00DF becomes "ss"), hence the buffer.
        text::append_casefolded(folded, c);
        for (char32_t f : folded) text::append_utf8(out, f);
      }
    }
    at += decoded.length;
  }
  return out;
}

}  // namespace

std::string normalize_text(std::string_view value) {
  return normalized(value, false);
}

std::string normalize_canonical_text(std::string_view value) {
  return normalized(value, true);
}

MatchText canonical_match_text(std::string_view value) {
  static const placeholder::PlaceholderOptions defaults{};
  placeholder::CanonicalText canonical =
      placeholder::canonicalize_text_placeholders(value, defaults);
  return {normalize_canonical_text(canonical.text), std::move(canonical.signature)};
}

std::vector<std::string_view> split_tokens(std::string_view value) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < value.size()) {
    const std::size_t space = text::interpreter_space_length_at(value, at);
    if (space) {
      // The pieces are views into value, so its characters must outlive them.
      if (at > start) tokens.push_back(value.substr(start, at - start));
      at += space;
      start = at;
    } else {
      at += text::utf8_sequence_length(static_cast<unsigned char>(value[at]));
    }
  }
  if (value.size() > start) tokens.push_back(value.substr(start));
  return tokens;
}

}  // namespace pavix::matching
