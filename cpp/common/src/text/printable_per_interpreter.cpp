#include <algorithm>
#include <iterator>

#include "pavix/text/printable.hpp"

namespace pavix::text {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// The code points the interpreter does not print as they are, as sorted closed ranges.
constexpr Range kUnprintable[] = {
#include "interpreter_unprintable_ranges.inc"
};

}  // namespace

bool is_printable_per_interpreter(char32_t cp) {
  const Range* end = std::end(kUnprintable);
  const Range* it =
      std::upper_bound(std::begin(kUnprintable), end, cp,
                       [](char32_t value, const Range& r) { return value < r.first; });
  return it == std::begin(kUnprintable) || cp > (it - 1)->last;
}

}  // namespace pavix::text
