// The references a unit keeps as one text ("src/a.c:12, src/b.c"), as entry references.
#pragma once

#include <string_view>
#include <vector>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// Pieces between commas, trimmed of White_Space, empty ones skipped; each cut at its last
// ":" into path and line ("a:b:7" is "a:b" and "7", "a.c:" is "a.c" and ""), a piece
// without ":" being a path with an empty line. Throws ValueError when a 65537th reference
// is met, before the rest of the text is read.
std::vector<PoReference> parse_reference_list(std::string_view text);

}  // namespace pavix::po_output
