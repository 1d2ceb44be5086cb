// Bounds on an IDML package from an untrusted file: the shared package bounds, and a
// tighter one for a Story, which is parsed whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pavix/zip/limits.hpp"

namespace pavix::idml {

inline constexpr std::uint64_t kMaxZipEntries = zip::kMaxEntries;
inline constexpr std::uint64_t kMaxCompressedBytes = zip::kMaxCompressedBytes;
inline constexpr std::uint64_t kMaxUncompressedBytes = zip::kMaxUncompressedBytes;
inline constexpr std::uint64_t kMaxMemberBytes = zip::kMaxMemberBytes;
inline constexpr double kMaxCompressionRatio = zip::kMaxCompressionRatio;
inline constexpr std::size_t kMaxMemberNameBytes = zip::kMaxNameBytes;
// Declared size of one Story: it is read into memory and parsed as one XML document.
inline constexpr std::uint64_t kMaxStoryBytes = 536870912ULL;

static_assert(kMaxStoryBytes <= kMaxMemberBytes, "a Story is a member");

}  // namespace pavix::idml
