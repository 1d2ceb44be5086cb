// Bounds of the shared ZIP reader.
#pragma once

#include <cstdint>

namespace pavix::zip {

// Uncompressed bytes all the members read from one open archive may yield together, repeated
// reads included. The format preflights bound the declared sizes (at most 8 GiB together) and
// refuse overlapping members; this bound also holds when a caller reads members more than
// once (a regeneration reads its worksheet twice), so one open package never inflates
// without end.
inline constexpr std::uint64_t kMaxInflatedBytesPerArchive = 32ULL << 30;

}  // namespace pavix::zip
