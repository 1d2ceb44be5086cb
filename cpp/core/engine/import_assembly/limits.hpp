// Bounds of the import pipeline's own work on untrusted input, each with its reason.
#pragma once

#include <cstddef>

namespace pavix::import_assembly {

// Bytes read from the start of a file to find its XML root element. The root check is a quick
// refusal of files of the wrong kind before a reader is built, not a parse: a prolog longer
// than this (a huge comment or internal subset) is refused rather than scanned to its end.
inline constexpr std::size_t kRootPeekBytes = 4096;

}  // namespace pavix::import_assembly
