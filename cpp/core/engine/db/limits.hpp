// Limits of the translation memory's row codec on stored values, each with the reason it
// exists.
#pragma once

#include <cstddef>

namespace pavix::db {

// Stored JSON values nested deeper than this are decoded by the interpreter's decoder, which
// has its own limit, instead of natively.
inline constexpr std::size_t kMaxNativeJsonDepth = 256;

}  // namespace pavix::db
