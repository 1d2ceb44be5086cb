// The set of names or keys already seen in one block of the interchange text. A block holds
// a handful of fields and usually a few map keys, kept inline; a block with many keys (a long
// extension map) moves them to a hash set.
#pragma once

#include <string>

#include "pavix/common/small_set.hpp"

namespace pavix::interchange {

using SmallKeySet = SmallSet<std::string, 8>;

}  // namespace pavix::interchange
