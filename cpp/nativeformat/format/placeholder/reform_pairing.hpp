// Which placeholder of a candidate source each placeholder of its target stands for: the one
// that takes the same argument, however each names it. Arguments are counted as each syntax
// counts them: "%2$s" is the source's second argument, which may be its second keyless "%s"
// (as gettext reads a numbered translation of an unnumbered msgid) or the precision of a
// keyless "%.*s"; "{1}" is the second "{}".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "placeholder/occurrence.hpp"

namespace pavix::placeholder {

// Whether a placeholder writes its key itself ("%2$s", "{name}"); a keyless "%s" has an
// automatic key that detection made.
bool writes_key(const PlaceholderOccurrence& occurrence);

// The arguments a placeholder takes, numbered from its family's first ("%1$s", "{0}", Lisp's
// "~0@*"): its value's, and those of its "*" width and precision in the order they are
// written. None where the placeholder names its argument, its family has no numbered
// arguments, or its count is lost (a bare "*" beside a numbered argument).
struct TakenArguments {
  std::optional<std::uint64_t> value;
  std::vector<std::optional<std::uint64_t>> stars;

  bool operator==(const TakenArguments&) const = default;
};

// The arguments each placeholder of `text` (its `occurrences`) takes, in the text's order. A
// Lisp or Scheme directive takes the argument its place and the gotos before it give ("~1@*~D"
// takes the second), where every directive of the text takes one argument or none.
std::vector<TakenArguments> taken_arguments(std::string_view text,
                                            std::span<const PlaceholderOccurrence> occurrences);

// The number a family's first argument is written with, as reform counts them: Lisp's and
// Scheme's gotos count from 0 ("~0@*"); none for a family that names its arguments only.
std::optional<std::uint64_t> counted_from(PlaceholderFamily family);

// What names the argument a placeholder takes (`taken`): its family and the argument's
// number where it is counted, else its name or key. Two placeholders that take one argument
// have one identity.
std::string argument_identity(const PlaceholderOccurrence& occurrence, const TakenArguments& taken);

class SourcePairing {
 public:
  SourcePairing(std::span<const PlaceholderOccurrence> source,
                std::span<const TakenArguments> taken);

  // The index in the source of the placeholder that takes the argument `taken` (the target
  // placeholder `occurrence` takes) or that has its name; none when there is none.
  std::optional<std::size_t> source_of(const PlaceholderOccurrence& occurrence,
                                       const TakenArguments& taken) const;

 private:
  std::unordered_map<std::string, std::size_t> by_argument_;
};

}  // namespace pavix::placeholder
