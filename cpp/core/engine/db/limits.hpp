// Limits of the translation memory's row codec on stored values, each with the reason it
// exists.
#pragma once

#include <cstddef>

namespace pavix::db {

// Stored JSON values nested deeper than this are decoded by the interpreter's decoder, which
// has its own limit, instead of natively.
inline constexpr std::size_t kMaxNativeJsonDepth = 256;

// A locale is stored with each unit row and indexed beside the other locale, three digests and
// the placeholder signature, under the server's 2704-byte bound on an index entry; real
// language tags stay far below.
inline constexpr std::size_t kMaxLocaleBytes = 255;

}  // namespace pavix::db
