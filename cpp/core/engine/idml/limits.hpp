// Bounds on an IDML package from an untrusted file: the shared package bounds, and a
// tighter one for a Story, which is parsed whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pavix/zip/limits.hpp"

namespace pavix::idml {

inline constexpr zip::PackageBounds kPackageBounds{};
inline constexpr std::uint64_t kMaxZipEntries = kPackageBounds.max_entries;
inline constexpr std::uint64_t kMaxCompressedBytes = kPackageBounds.max_compressed_bytes;
inline constexpr std::uint64_t kMaxUncompressedBytes = kPackageBounds.max_uncompressed_bytes;
inline constexpr std::uint64_t kMaxMemberBytes = kPackageBounds.max_member_bytes;
inline constexpr double kMaxCompressionRatio = kPackageBounds.max_compression_ratio;
inline constexpr std::size_t kMaxMemberNameBytes = kPackageBounds.max_name_bytes;
// Declared size of one Story: it is read into memory and parsed as one XML document.
inline constexpr std::uint64_t kMaxStoryBytes = 536870912ULL;

static_assert(kMaxStoryBytes <= kMaxMemberBytes, "a Story is a member");

}  // namespace pavix::idml
