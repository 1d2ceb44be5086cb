// What a runtime placeholder is, read from its text: which argument it names and how it
// formats that argument. A target's placeholders are paired with its source's by these
// (source_numbering.hpp), and a resolved token takes the target's own code only when it is the
// source's placeholder written another way (target_resolution.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/catalogue.hpp"
#include "placeholder/date_directives.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// The value of a projected entry's attribute `name`; empty when the entry has none.
std::string_view entry_attribute(const unit::TagMapEntry& entry, std::string_view name);

// The place (from 0) among its family's keyless placeholders that an automatic key "@<k>"
// gives; none for a key the placeholder writes itself.
std::optional<std::size_t> keyless_index(std::string_view key);

// The number a family's first positional argument is written with ("%1$s", "{0}"); none
// for a family that names its arguments only.
std::optional<std::uint64_t> first_argument(PlaceholderFamily family);

// What a keyless placeholder converts its argument to: "%5.2f" and "%-.2f" both "f", "%ld"
// "ld", "{:>8}" "{:>8}". The k-th keyless placeholder of one conversion in a target stands for
// the k-th of that conversion in its source.
std::string conversion_type(PlaceholderSyntax syntax, std::string_view original);

// A "*" width or precision of a printf placeholder: where it stands in the placeholder and the
// argument it numbers ("*2$"), none for a bare "*", which takes the next argument.
struct PrintfStar {
  std::size_t at;
  std::optional<std::uint64_t> number;
};
std::vector<PrintfStar> printf_stars(PlaceholderSyntax syntax, std::string_view original);

// The placeholder without what names its argument by number and without its flags: "%2$Id"
// and "%d" are both "%d", "{1:>8}" and "{:>8}" both "{:>8}", "%(n)-5s" is "%(n)5s". A
// selector ("{n, plural, ...}") is its key alone: its arms are text to translate. Two
// placeholders of one family and one plain form stand for their argument alike.
std::string plain_form(PlaceholderSyntax syntax, PlaceholderRole role, std::string_view key,
                       std::string_view original);

}  // namespace pavix::placeholder
