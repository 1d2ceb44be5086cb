// Sizes of the buffered output file that every native TMX, XLIFF and PO writer uses.
#pragma once

#include <cstddef>

namespace pavix::file_output {

// Bytes gathered before they go to the file: large enough that a write call costs little
// next to the escaping of a unit's texts, small enough to stay in cache.
inline constexpr std::size_t kWriteBufferBytes = 65536;

}  // namespace pavix::file_output
