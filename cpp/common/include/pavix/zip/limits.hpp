// Bounds on a ZIP package from an untrusted file, read on its central directory before any
// member is decompressed. Every package format (XLSX, IDML, the XLSX regeneration, format
// detection) takes these unless it names a tighter bound of its own; the Office readers and
// writer take theirs from OfficeImportOptions. The shared reader bounds what one open archive
// inflates in all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavix::zip {

// Most entries a central directory may list: every entry is held while the package is vetted.
inline constexpr std::uint64_t kMaxEntries = 100000;
// Longest entry name, in bytes.
inline constexpr std::size_t kMaxNameBytes = 4096;
// Largest package file, and the most compressed bytes its entries may declare together.
inline constexpr std::uint64_t kMaxCompressedBytes = 2147483648ULL;
// Largest declared size of one entry.
inline constexpr std::uint64_t kMaxMemberBytes = 2147483648ULL;
// Most bytes the entries may declare together once decompressed.
inline constexpr std::uint64_t kMaxUncompressedBytes = 8589934592ULL;
// Highest declared size per compressed byte of one entry: real XML parts stay far below it.
inline constexpr double kMaxCompressionRatio = 1000.0;
// Longest archive comment the end-of-directory record may carry (the field is 16 bits).
inline constexpr std::size_t kMaxCommentBytes = 65535;
// Uncompressed bytes all the members read from one open archive may yield together, repeated
// reads included. The preflights bound the declared sizes and refuse overlapping members; this
// bound also holds when a caller reads members more than once (a regeneration reads its
// worksheet twice), so one open package never inflates without end.
inline constexpr std::uint64_t kMaxInflatedBytesPerArchive = 32ULL << 30;

// The bounds one package format checks on a central directory: the shared ones unless the
// format names a tighter one (with designated initialisers), so each is written once.
struct PackageBounds {
  std::uint64_t max_compressed_bytes = kMaxCompressedBytes;  // the file, and the total
  std::uint64_t max_entries = kMaxEntries;
  std::size_t max_name_bytes = kMaxNameBytes;
  std::uint64_t max_member_bytes = kMaxMemberBytes;
  std::uint64_t max_uncompressed_bytes = kMaxUncompressedBytes;  // total of the declared sizes
  double max_compression_ratio = kMaxCompressionRatio;
};

static_assert(kMaxMemberBytes <= kMaxUncompressedBytes,
              "one entry must fit the declared total of the package");
static_assert(kMaxUncompressedBytes <= kMaxInflatedBytesPerArchive,
              "a package read once must fit what one archive may inflate");

}  // namespace pavix::zip
