#include "format/placeholder/url_word.hpp"

#include "format/placeholder/unicode_classes.hpp"

namespace pavix::nativeformat::placeholder {

void UrlWordTracker::advance(std::string_view text, std::size_t to) {
  std::size_t i = scanned_to_;
  while (i < to) {
    const std::size_t space = white_space_length_at(text, i);
    if (space != 0) {
      i += space;
      word_start_ = i;
      in_prefix_ = true;
      has_query_or_fragment_ = false;
      has_scheme_separator_ = false;
      continue;
    }
    const char c = text[i];
    if (in_prefix_ && !(c == '"' || c == '\'' || c == '(' || c == '<')) {
      in_prefix_ = false;
      content_start_ = i;
    }
    if (c == '?' || c == '#') has_query_or_fragment_ = true;
    // None of ":" and "/" is a prefix character, so a separator inside the word is inside
    // its content too.
    if (c == '/' && i >= word_start_ + 2 && text[i - 1] == '/' && text[i - 2] == ':') {
      has_scheme_separator_ = true;
    }
    i += utf8_length(static_cast<unsigned char>(c));
  }
  scanned_to_ = i;
}

bool UrlWordTracker::url_like_before(std::string_view text, std::size_t at) {
  if (at < scanned_to_) {
    // Out of order: start over so the answer stays right.
    *this = UrlWordTracker();
  }
  advance(text, at);
  if (in_prefix_) return false;
  return has_scheme_separator_ || text[content_start_] == '/' || has_query_or_fragment_;
}

}  // namespace pavix::nativeformat::placeholder
