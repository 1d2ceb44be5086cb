// Bounds on an office part from an untrusted package, beside those its options carry.
#pragma once

#include <cstddef>

namespace pavix::office {

// Elements one inside another in a part, the root counted. The walks over a part's tree
// descend once per level, and the installed libxml2 stops at 256 levels below the root
// unless huge-tree mode is on (it is off); counted here first, a deeper part is refused by
// this bound's name. Real parts nest a few dozen levels.
inline constexpr std::size_t kMaxXmlDepth = 256;

}  // namespace pavix::office
