// A keyless placeholder ("%s", "{}", "~A") takes the argument its place gives it. Once a
// translation moves such placeholders (tokens reordered), each must name its argument ("%2$s",
// "{1}", "%1:s", "~1@*~A") for the arguments to follow the tokens. Placeholders left in their
// places are written as they are, never renumbered.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "placeholder/catalogue.hpp"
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

// The first argument (from 0) each keyless placeholder of a text takes, counted per family in
// the order of their places: a printf "*" width or precision takes one of its own before its
// placeholder's, and a code that shapes the message ("%<" of GCC) takes none.
using KeylessArguments = std::unordered_map<const unit::TagMapEntry*, std::size_t>;
void count_keyless_arguments(const unit::TagMap& map, KeylessArguments& first);

// What a keyless placeholder (`original`, of `syntax`) needs right after its opening character
// to name argument `index` (from 0): "2$" makes "%s" "%2$s" (printf counts from 1), "1" makes
// "{}" "{1}" (brace counts from 0). None when the syntax has no numbered form written that way
// or the placeholder takes a "*" argument of its own.
std::optional<std::string> argument_number(PlaceholderSyntax syntax, std::string_view original,
                                           std::size_t index);

// The (offset, text) insertions, in offset order, that number the keyless placeholders of
// `placed` (in text order, written in `text`) of a family where their places no longer give
// each its own argument, or where the codes written mix numbered and keyless placeholders that
// the placeholders they stand for do not; none when neither holds. `first` gives the arguments
// of the placeholders they stand for. A "*" width or precision is numbered as gettext numbers
// it ("%2$-*1$s"). Throws PlaceholderError when such a placeholder cannot be numbered in a form
// gettext reads (Python's "%", a Lisp directive beside one that moves or skips arguments). In a
// date format (`date_format`, see is_date_format) percent placeholders are directives that take
// no argument: they are never numbered.
std::vector<std::pair<std::size_t, std::string>> argument_numbers(
    std::span<const PlacedPlaceholder> placed, std::string_view text, const KeylessArguments& first,
    bool date_format = false);

}  // namespace pavix::placeholder
