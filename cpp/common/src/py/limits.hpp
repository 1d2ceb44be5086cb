// Limits of the record engine.
#pragma once

#include <cstddef>

namespace pavix::record {

// Fields per record class: construction gathers its arguments in a fixed-size array on the
// stack, so no call allocates. Tables are written by us, never by callers.
inline constexpr std::size_t kMaxFields = 64;

}  // namespace pavix::record
