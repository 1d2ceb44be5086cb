/*
 * Vets a package in two steps: check_package_file_size() needs only the path, so it can run before
 * the archive is opened, and preflight_package() then puts the opened archive through the shared
 * ZIP rules and picks out its Stories.
 */
#include "idml/preflight.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/zip/preflight.hpp"

namespace pavix::idml {

void validate_member_name(std::string_view name, std::string_view label) {
  zip::validate_member_name(name, label, kMaxMemberNameBytes);
}

bool is_story(std::string_view name) {
  // What lies between prefix and suffix is free: it may be empty or hold a slash, so
  // "Stories/Story_a/b.xml" counts too.
  constexpr std::string_view kPrefix = "Stories/Story_", kSuffix = ".xml";
  return name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

void check_package_file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, std::strerror(errno), path);
  if (static_cast<std::uint64_t>(info.st_size) > kMaxCompressedBytes) {
    throw_error(ErrorCode::compressed_size_limit_exceeded, "IDML");
  }
}

std::vector<zip::Entry> preflight_package(const std::string& path, const zip::Archive& archive) {
  // Built once, on the first call; the extra rule gives the entries that is_story() accepts their
  // own size bound.
  static const zip::PackageRules rules =
      zip::package_rules("IDML", kPackageBounds,
                         {{is_story, kMaxStoryBytes, ErrorCode::idml_story_inflates_too_much}});
  zip::PackageDirectory directory = zip::preflight(path, archive, rules);
  std::vector<zip::Entry> stories;
  for (zip::Entry& entry : directory.entries) {
    if (is_story(entry.name)) stories.push_back(std::move(entry));
  }
  // Code-point order of UTF-8 names is their byte order.
  std::sort(stories.begin(), stories.end(),
            [](const zip::Entry& a, const zip::Entry& b) { return a.name < b.name; });
  return stories;
}

}  // namespace pavix::idml
