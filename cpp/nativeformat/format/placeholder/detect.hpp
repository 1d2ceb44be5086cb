// Finds every placeholder of a text in one left-to-right pass. Pure and re-entrant: safe to
// call from many threads at once.
#pragma once

#include <string_view>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/occurrence.hpp"
#include "placeholder/options.hpp"

namespace pavix::placeholder {

// `text` must be valid UTF-8. Occurrences come in increasing start order and never overlap.
// Throws PlaceholderError when the text, one placeholder, the nesting or the number of
// placeholders breaks a limit of `options`.
std::vector<PlaceholderOccurrence> detect_placeholders_in_text(std::string_view text,
                                                               const PlaceholderOptions& options);

// The same occurrences into `found`, which is emptied first and keeps its capacity: a caller
// that detects in many short texts one after another can keep one vector and allocate once.
// After an exception `found` holds whatever was found before it.
void detect_placeholders_into(std::string_view text, const PlaceholderOptions& options,
                              std::vector<PlaceholderOccurrence>& found);

}  // namespace pavix::placeholder
