#include "po_output/reference_list.hpp"

#include "pavix/text/unicode_white_space.hpp"
#include "po_output/entry_limits.hpp"

namespace pavix::po_output {

std::vector<PoReference> parse_reference_list(std::string_view text) {
  std::vector<PoReference> references;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text::trim_unicode_white_space(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    check_po_repeated_count(references.size() + 1, "reference");
    const std::size_t colon = piece.rfind(':');
    if (colon == std::string_view::npos) {
      references.push_back({std::string(piece), {}});
    } else {
      references.push_back(
          {std::string(piece.substr(0, colon)), std::string(piece.substr(colon + 1))});
    }
  }
  return references;
}

}  // namespace pavix::po_output
