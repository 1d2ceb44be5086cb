/*
 * Searches for the opening, then reads digits up to a closing brace; a failed candidate such as
 * "{PAVIX_P0}" or "{PAVIX_P12" only moves the search on to the next opening.
 */
#include "matching/projected_token.hpp"

namespace pavix::matching {

bool holds_projected_token(std::string_view text) {
  constexpr std::string_view kOpening = "{PAVIX_P";
  for (std::size_t at = text.find(kOpening); at != std::string_view::npos;
       at = text.find(kOpening, at + 1)) {
    std::size_t end = at + kOpening.size();
    if (end >= text.size() || text[end] < '1' || text[end] > '9') continue;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end < text.size() && text[end] == '}') return true;
  }
  return false;
}

}  // namespace pavix::matching
