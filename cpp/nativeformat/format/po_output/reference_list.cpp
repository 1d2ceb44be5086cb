#include "po_output/reference_list.hpp"

#include <algorithm>

#include "pavix/text/ascii.hpp"
#include "pavix/text/unicode_white_space.hpp"
#include "pavix/text/utf8.hpp"
#include "po_output/entry_limits.hpp"

namespace pavix::po_output {
namespace {

// Whether `piece` ends as a reference with a line number does: ":" and one digit or more.
bool ends_with_line_number(std::string_view piece) {
  std::size_t digits = 0;
  while (digits < piece.size() && text::is_ascii_digit(piece[piece.size() - 1 - digits])) ++digits;
  return digits > 0 && digits < piece.size() && piece[piece.size() - 1 - digits] == ':';
}

void add_reference(std::vector<PoReference>& references, std::string_view piece) {
  if (piece.empty()) return;
  check_po_repeated_count(references.size() + 1, "reference");
  const std::size_t colon = piece.rfind(':');
  // A final ":" with nothing after it is the path's own ("lib/x:hand:from:").
  if (colon == std::string_view::npos || colon + 1 == piece.size()) {
    references.push_back({std::string(piece), {}});
  } else {
    references.push_back(
        {std::string(piece.substr(0, colon)), std::string(piece.substr(colon + 1))});
  }
}

}  // namespace

std::vector<PoReference> parse_reference_list(std::string_view text) {
  std::vector<PoReference> references;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const std::size_t space = text::unicode_white_space_length_at(text, at); space > 0) {
      add_reference(references, text.substr(start, at - start));
      at += space;
      start = at;
      continue;
    }
    if (text[at] == ',') {
      // The readers join references with ", "; a comma inside a path ("a,b.c:12") is the
      // path's own unless a reference with its line number ends before it.
      const std::string_view before = text.substr(start, at - start);
      if (before.empty() || ends_with_line_number(before) ||
          (at + 1 < text.size() && text::unicode_white_space_length_at(text, at + 1) > 0)) {
        add_reference(references, before);
        start = at + 1;
      }
      ++at;
      continue;
    }
    at += text::utf8_sequence_length(static_cast<unsigned char>(text[at]));
  }
  add_reference(references, text.substr(start, std::min(at, text.size()) - start));
  return references;
}

}  // namespace pavix::po_output
