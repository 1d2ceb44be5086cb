// A keyless placeholder ("%s", "{}") takes the argument its place gives it. Once a translation
// moves such placeholders (tokens reordered), each must name its argument ("%2$s", "{1}") for
// the arguments to follow the tokens. Placeholders left in their places are written as they
// are, never renumbered.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// A runtime placeholder written into a resolved text, at byte `offset`: `written` is the code
// written there, `meaning` the placeholder whose argument it stands for (the source's, when the
// token is one of the source's; else `written` itself).
struct PlacedPlaceholder {
  std::size_t offset;
  const unit::TagMapEntry* written;
  const unit::TagMapEntry* meaning;
  std::string_view token;
};

// The (offset, text) insertions, in offset order, that number the keyless placeholders of
// `placed` (in text order) of a family where their places no longer give each its own
// argument, or where the codes written mix numbered and keyless placeholders that the
// placeholders they stand for do not; none when neither holds. Throws PlaceholderError when
// such a placeholder cannot be numbered (a syntax without numbered placeholders, or a "*"
// width or precision). In a date format (`date_format`, see is_date_format) percent
// placeholders are directives that take no argument: they are never numbered.
std::vector<std::pair<std::size_t, std::string>> argument_numbers(
    std::span<const PlacedPlaceholder> placed, bool date_format = false);

}  // namespace pavix::placeholder
