// Limits of the JSON i18n reader on untrusted input, each with the reason it exists. The
// reader's own limits on one value (size, nesting of skipped values) are those of the
// incremental JSON reader (io/limits.hpp).
#pragma once

#include <cstddef>

namespace pavix::json_i18n {

// Object levels walked for string leaves: the walked root is level 0, so the deepest object
// walked is level 255. Deeper input is hostile or broken, and every open level costs a key
// path component and a frame of the walk.
inline constexpr size_t kMaxJsonDepth = 256;

}  // namespace pavix::json_i18n

namespace pavix::json_i18n {

// Member names held in memory by the check that lets source and target keys skip the disk
// index while no key can repeat (spine_keys.hpp): past either bound the run numbers every
// later key in the index, so memory stays flat for objects of any width.
inline constexpr size_t kMaxSpineNames = 65536;
inline constexpr size_t kMaxSpineNameBytes = 4 * 1024 * 1024;

}  // namespace pavix::json_i18n
