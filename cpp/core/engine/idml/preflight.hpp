// The checks an IDML package passes before any Story is read: sizes, entry count, names,
// encryption, links and compression ratios, all from the central directory alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "idml/limits.hpp"
#include "pavix/zip/archive.hpp"

namespace pavix::idml {

// Throws ValueError "unsafe <label>: <quoted name>" for an unsafe name.
void validate_member_name(std::string_view name, std::string_view label = "IDML ZIP entry");
// "Stories/Story_*.xml", exactly.
bool is_story(std::string_view name);
// Throws ValueError when the package file on disk is larger than its limit.
void check_package_file_size(const std::string& path);
// The Story entries of the package, sorted by name; throws ValueError on the first refusal.
std::vector<zip::Entry> preflight_package(const std::string& path, const zip::Archive& archive);

}  // namespace pavix::idml
