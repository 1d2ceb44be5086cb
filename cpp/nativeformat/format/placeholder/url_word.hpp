// The URL rule of automatic detection looks at the word before a percent sign. Walking back
// to the last white space at every percent sign would be quadratic on long words such as
// "a%41a%41...", so the facts the rule needs are kept per word and only the stretch since
// the previous question is read.
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::placeholder {

class UrlWordTracker {
 public:
  // True when the word ending at `at` looks like part of a URL: after dropping leading
  // quotes, apostrophes, "(" and "<", it is not empty and contains "://", begins with "/",
  // or contains "?" or "#". Calls must come with non-decreasing positions.
  bool url_like_before(std::string_view text, std::size_t at);

 private:
  // Adds [from, to), which holds no white space, to the current word.
  void extend_word(std::string_view text, std::size_t from, std::size_t to);

  std::size_t scanned_to_ = 0;
  std::size_t word_start_ = 0;
  // Start of the word without its leading quote-like characters; valid once `in_prefix_` is
  // false.
  std::size_t content_start_ = 0;
  bool in_prefix_ = true;
  bool has_query_or_fragment_ = false;
  bool has_scheme_separator_ = false;
};

}  // namespace pavix::placeholder
