// A keyless placeholder ("%s", "{}") takes the argument its place gives it. Once a translation
// moves such placeholders (tokens reordered), each must name its argument ("%2$s", "{1}") for
// the arguments to follow the tokens.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// A runtime placeholder written into a resolved text, at byte `offset`.
struct PlacedPlaceholder {
  std::size_t offset;
  const unit::TagMapEntry* entry;
  std::string_view token;
};

// The (offset, text) insertions, in offset order, that number the keyless placeholders of
// `placed` (in text order) when their places no longer give each its own argument; none when
// they do. Throws PlaceholderError when such a placeholder was moved but cannot be numbered
// (a syntax without numbered placeholders, or a "*" width or precision).
std::vector<std::pair<std::size_t, std::string>> argument_numbers(
    std::span<const PlacedPlaceholder> placed);

}  // namespace pavix::placeholder
