#include "idml/preflight.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "pavix/common/errors.hpp"

namespace pavix::idml {

void validate_member_name(std::string_view name, std::string_view label) {
  std::string_view trimmed = name;
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  bool unsafe = trimmed.empty() || name.size() > kMaxMemberNameBytes || name.front() == '/' ||
                name.find('\\') != std::string_view::npos ||
                name.find('\0') != std::string_view::npos;
  if (!unsafe && name.size() >= 2) {
    // The second character, not byte: a lead byte and its continuation bytes count as one.
    std::size_t second = 1;
    while (second < name.size() && (static_cast<unsigned char>(name[second]) & 0xC0) == 0x80) {
      ++second;
    }
    unsafe = second < name.size() && name[second] == ':';
  }
  for (std::size_t start = 0; !unsafe && start <= trimmed.size();) {
    std::size_t end = trimmed.find('/', start);
    if (end == std::string_view::npos) end = trimmed.size();
    const std::string_view component = trimmed.substr(start, end - start);
    unsafe = component.empty() || component == "." || component == "..";
    start = end + 1;
  }
  if (unsafe) {
    throw ValueError(QuotedMessage{"unsafe " + std::string(label) + ": ", std::string(name), ""});
  }
}

bool is_story(std::string_view name) {
  constexpr std::string_view kPrefix = "Stories/Story_", kSuffix = ".xml";
  return name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

void check_package_file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, std::strerror(errno));
  if (static_cast<std::uint64_t>(info.st_size) > kMaxCompressedBytes) {
    throw ValueError("IDML package exceeds its compressed size limit");
  }
}

std::vector<zip::Entry> preflight_package(const std::string& path, const zip::Archive& archive) {
  check_package_file_size(path);
  const std::uint64_t count = archive.size();
  if (count > kMaxZipEntries) {
    throw ValueError("IDML package has more than " + std::to_string(kMaxZipEntries) +
                     " ZIP entries");
  }
  std::unordered_set<std::string> seen;
  std::vector<zip::Entry> stories;
  std::uint64_t compressed_total = 0, uncompressed_total = 0;
  for (std::uint64_t index = 0; index < count; ++index) {
    zip::Entry entry = archive.entry(index);
    const std::string& name = entry.name;
    validate_member_name(name);
    if (!seen.insert(name).second) throw ValueError("duplicate IDML ZIP entry: " + name);
    if (entry.encrypted) throw ValueError("encrypted IDML ZIP entries are not supported");
    if (entry.is_symlink()) {
      throw ValueError("symbolic-link IDML ZIP entry is not supported: " + name);
    }
    if (entry.size > kMaxMemberBytes)
      throw ValueError("IDML ZIP entry exceeds its size limit: " + name);
    const bool story = is_story(name);
    if (story && entry.size > kMaxStoryBytes) {
      throw ValueError("IDML Story exceeds its decompression limit: " + name);
    }
    compressed_total += entry.compressed_size;
    uncompressed_total += entry.size;
    if (compressed_total > kMaxCompressedBytes) {
      throw ValueError("IDML package exceeds its compressed size limit");
    }
    if (uncompressed_total > kMaxUncompressedBytes) {
      throw ValueError("IDML package exceeds its decompression limit");
    }
    if (entry.size != 0 &&
        (entry.compressed_size == 0 ||
         static_cast<double>(entry.size) / static_cast<double>(entry.compressed_size) >
             kMaxCompressionRatio)) {
      throw ValueError("suspicious compression ratio in IDML ZIP entry: " + name);
    }
    if (story) stories.push_back(std::move(entry));
  }
  // Code-point order of UTF-8 names is their byte order.
  std::sort(stories.begin(), stories.end(),
            [](const zip::Entry& a, const zip::Entry& b) { return a.name < b.name; });
  return stories;
}

}  // namespace pavix::idml
