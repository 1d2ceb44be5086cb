// Translation states of interchange files ("signed-off", "final" ...) as small codes:
// 1 approved, 2 reviewed, 3 translated, 4 new, 5 draft, 6 rejected, 0 no status word.
#pragma once

#include <string_view>

namespace pavix::accelerators {

// Exact, case-sensitive comparison of the whole text; callers hand in normalised text.
int status_code(std::string_view value) noexcept;

}  // namespace pavix::accelerators
