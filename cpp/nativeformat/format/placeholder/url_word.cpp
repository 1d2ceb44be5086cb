#include "placeholder/url_word.hpp"

#include "pavix/text/unicode_white_space.hpp"

namespace pavix::placeholder {

void UrlWordTracker::extend_word(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (in_prefix_ && !(c == '"' || c == '\'' || c == '(' || c == '<')) {
      in_prefix_ = false;
      content_start_ = i;
    }
    if (c == '?' || c == '#') has_query_or_fragment_ = true;
    // Neither ":" nor "/" is a prefix character, so a separator inside the word is inside
    // its content too.
    if (c == '/' && i >= word_start_ + 2 && text[i - 1] == '/' && text[i - 2] == ':') {
      has_scheme_separator_ = true;
    }
  }
}

bool UrlWordTracker::url_like_before(std::string_view text, std::size_t at) {
  if (at < scanned_to_) *this = UrlWordTracker();  // out of order: start over
  const std::size_t seen = scanned_to_;

  // The last white space in the stretch not yet seen starts a new word; without one, the
  // stretch continues the current word. Either way each byte is looked at a bounded number
  // of times over the whole scan.
  std::size_t word_from = at;
  while (word_from > seen) {
    if (text::unicode_white_space_length_before(text, seen, word_from) != 0) break;
    --word_from;
    while (word_from > seen && (static_cast<unsigned char>(text[word_from]) & 0xC0) == 0x80) {
      --word_from;
    }
  }
  if (word_from > seen) {
    *this = UrlWordTracker();
    word_start_ = word_from;
  } else {
    word_from = seen;
  }
  extend_word(text, word_from, at);
  scanned_to_ = at;

  if (in_prefix_) return false;
  return has_scheme_separator_ || text[content_start_] == '/' || has_query_or_fragment_;
}

}  // namespace pavix::placeholder
