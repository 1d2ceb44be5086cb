/*
 * Puts the White_Space questions to the shared text layer and trims by whole characters, so a
 * space of several bytes goes completely; the results are views into the caller's text.
 */
#include "po/unicode_text.hpp"

#include "pavix/text/unicode_white_space.hpp"

namespace pavix::po {

std::size_t non_ascii_white_space_length_at(std::string_view s, std::size_t at) {
  return text::unicode_white_space_length_at(s, at);
}

std::string_view trim_start(std::string_view s) {
  std::size_t at = 0;
  while (std::size_t n = white_space_length_at(s, at)) at += n;
  return s.substr(at);
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (std::size_t n = text::unicode_white_space_length_before(s, 0, end)) end -= n;
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  return text::trim_unicode_white_space(s);
}

}  // namespace pavix::po
