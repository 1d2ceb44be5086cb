// The checks an IDML package passes before any Story is read: sizes, entry count, names,
// encryption, links and compression ratios, all from the central directory alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/zip/archive.hpp"

namespace pavix::idml {

inline constexpr std::uint64_t kMaxZipEntries = 100000;
inline constexpr std::uint64_t kMaxCompressedBytes = 2147483648ULL;
inline constexpr std::uint64_t kMaxUncompressedBytes = 8589934592ULL;
inline constexpr std::uint64_t kMaxMemberBytes = 2147483648ULL;
inline constexpr std::uint64_t kMaxStoryBytes = 536870912ULL;
inline constexpr double kMaxCompressionRatio = 1000.0;
inline constexpr std::size_t kMaxMemberNameBytes = 4096;

// Throws ValueError "unsafe <label>: <quoted name>" for an unsafe name.
void validate_member_name(std::string_view name, std::string_view label = "IDML ZIP entry");
// "Stories/Story_*.xml", exactly.
bool is_story(std::string_view name);
// Throws ValueError when the package file on disk is larger than its limit.
void check_package_file_size(const std::string& path);
// The Story entries of the package, sorted by name; throws ValueError on the first refusal.
std::vector<zip::Entry> preflight_package(const std::string& path, const zip::Archive& archive);

}  // namespace pavix::idml
