// Bounds on what format detection reads of a file or buffer whose format nobody named. The
// attacker model: any file a user points the toolkit at, or any upload a service hands to
// parse_bytes; detection must answer quickly and in small memory whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pavix/zip/limits.hpp"

namespace pavix::format_detection {

// Longest line the interchange magic-line test reads from a path: a first line longer than
// this cannot be a magic line, and reading it whole would let one line fill memory.
inline constexpr std::size_t kMaxMagicLineBytes = 1048576;

// Characters the JSON probe decodes per read of its input.
inline constexpr std::size_t kJsonProbeChunkChars = 8192;
// Longest raw string (quotes included) the JSON probe keeps and decodes; keys it looks for
// are far shorter, and longer strings are only scanned for their closing quote.
inline constexpr std::size_t kJsonProbeCaptureChars = 256;
// Deepest nesting the JSON probe skips through; deeper input answers "not a dump" instead of
// recursing without bound.
inline constexpr int kJsonProbeMaxDepth = 128;

// Most members an office package or ZIP buffer may list before detection refuses it: the
// probes read the whole central directory, so its size must be bounded.
inline constexpr std::uint64_t kZipProbeMaxEntries = zip::kMaxEntries;
// Most bytes of "[Content_Types].xml" the office probes read; real parts are a few KiB.
inline constexpr std::uint64_t kZipProbeMaxContentTypesBytes = 2097152;

// Bytes at the start of a buffer that bytes detection looks at for markers.
inline constexpr std::size_t kBytesProbeHeadBytes = 1000;

}  // namespace pavix::format_detection
