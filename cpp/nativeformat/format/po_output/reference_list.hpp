// The references a unit keeps as one text ("src/a.c:12, src/b.c"), as entry references.
#pragma once

#include <string_view>
#include <vector>

#include "po_output/entry.hpp"

namespace pavix::po_output {

// Pieces between runs of White_Space and commas that separate: a comma before white space
// (the readers' ", "), at the start of a piece, or after a line number ("a.c:1,b.c"); any
// other comma belongs to a path ("a,b.c:12"). Empty pieces are skipped; each is cut at its
// last ":" into path and line ("a:b:7" is "a:b" and "7"), a piece without ":" or ending in
// it ("a.c:") being a path with an empty line. Throws ValueError when a 65537th reference
// is met, before the rest of the text is read.
std::vector<PoReference> parse_reference_list(std::string_view text);

}  // namespace pavix::po_output
