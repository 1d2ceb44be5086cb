#include "pavix/zip/preflight.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"

namespace pavix::zip {

const Entry* PackageDirectory::find(std::string_view name) const {
  const auto found = positions.find(std::string(name));
  return found == positions.end() ? nullptr : &entries[found->second];
}

void validate_member_name(std::string_view name, std::string_view subject,
                          std::size_t max_name_bytes) {
  std::string_view trimmed = name;
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  bool unsafe = trimmed.empty() || name.size() > max_name_bytes || name.front() == '/' ||
                name.find('\\') != std::string_view::npos ||
                name.find('\0') != std::string_view::npos;
  if (!unsafe && name.size() >= 2) {
    // The second character, not byte: a lead byte and its continuation bytes count as one.
    std::size_t second = 1;
    while (second < name.size() && (static_cast<unsigned char>(name[second]) & 0xC0) == 0x80)
      ++second;
    unsafe = second < name.size() && name[second] == ':';
  }
  for (std::size_t start = 0; !unsafe && start <= trimmed.size();) {
    std::size_t end = trimmed.find('/', start);
    if (end == std::string_view::npos) end = trimmed.size();
    const std::string_view segment = trimmed.substr(start, end - start);
    unsafe = segment.empty() || segment == "." || segment == "..";
    start = end + 1;
  }
  if (unsafe)
    throw ValueError(QuotedMessage{"unsafe " + std::string(subject) + ": ", std::string(name), ""});
}

PackageDirectory preflight(const std::string& path, const Archive& archive,
                           const PackageRules& rules) {
  const std::string& label = rules.label;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, io::os_error_text(errno), path);
  if (static_cast<std::uint64_t>(info.st_size) > rules.max_compressed_bytes)
    throw ValueError(label + " package exceeds its compressed size limit");
  const std::uint64_t count = archive.size();
  if (count > rules.max_entries)
    throw ValueError(label + " package has more than " + std::to_string(rules.max_entries) +
                     " ZIP entries");
  PackageDirectory directory;
  directory.entries.reserve(static_cast<std::size_t>(count));
  // Both totals stay far below 2^64: each term is at most 2^64 - 1 only in theory, so they
  // are tested against their limits after every addition and never grow past one term more.
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  for (std::uint64_t index = 0; index < count; ++index) {
    Entry entry = archive.entry(index);
    const std::string& name = entry.name;
    validate_member_name(name, label + " ZIP entry", rules.max_name_bytes);
    if (!directory.positions.emplace(name, directory.entries.size()).second)
      throw ValueError("duplicate " + label + " ZIP entry: " + name);
    if (entry.encrypted) throw ValueError("encrypted " + label + " ZIP entries are not supported");
    if (entry.is_symlink())
      throw ValueError("symbolic-link " + label + " ZIP entry is not supported: " + name);
    if (rules.refuse_directory_data && entry.is_directory() &&
        (entry.size != 0 || entry.compressed_size != 0))
      throw ValueError(label + " directory entry contains data: " + name);
    if (entry.size > rules.max_member_bytes)
      throw ValueError(label + " ZIP entry exceeds its size limit: " + name);
    for (const PackageRules::MemberBound& bound : rules.bounds) {
      if (entry.size > bound.limit && bound.applies(name))
        throw ValueError(bound.name_in_message ? bound.message + name : bound.message);
    }
    if (entry.compressed_size > rules.max_compressed_bytes - compressed)
      throw ValueError(label + " package exceeds its compressed size limit");
    compressed += entry.compressed_size;
    if (entry.size > rules.max_uncompressed_bytes - uncompressed)
      throw ValueError(label + " package exceeds its decompression limit");
    uncompressed += entry.size;
    if (entry.size != 0 &&
        (entry.compressed_size == 0 ||
         static_cast<double>(entry.size) / static_cast<double>(entry.compressed_size) >
             rules.max_compression_ratio))
      throw ValueError("suspicious compression ratio in " + label + " ZIP entry: " + name);
    directory.entries.push_back(std::move(entry));
  }
  return directory;
}

}  // namespace pavix::zip
