/*
 * Decides from the directory of a ZIP package whether it keeps to a set of rules, before any
 * member is inflated. preflight() checks file size and entry count, then each entry and the
 * running totals, and finally check_ranges() compares the byte ranges read independently by
 * read_archive_layout(). The first broken rule ends the check: Refuser gives the format's own
 * callback the chance to throw its error and otherwise throws the general one. What comes back is
 * the list of entries with an index by name.
 */
#include "pavix/zip/preflight.hpp"
#include "pavix/common/error_table.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/zip/entry_layout.hpp"

namespace pavix::zip {

// The pointer leads into `entries` and is valid only while that vector is neither changed nor
// destroyed. An unknown name gives null.
const Entry* PackageDirectory::find(std::string_view name) const {
  const auto found = positions.find(std::string(name));
  return found == positions.end() ? nullptr : &entries[found->second];
}

bool is_safe_member_name(std::string_view name, std::size_t max_name_bytes) {
  std::string_view trimmed = name;
  // One trailing slash marks a directory and is allowed. A second one stays in `trimmed` and is
  // refused below as an empty segment.
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  bool unsafe = trimmed.empty() || name.size() > max_name_bytes || name.front() == '/' ||
                name.find('\\') != std::string_view::npos ||
                name.find('\0') != std::string_view::npos;
  if (!unsafe && name.size() >= 2) {
    // The second character, not byte: a lead byte and its continuation bytes count as one.
    std::size_t second = 1;
    while (second < name.size() && (static_cast<unsigned char>(name[second]) & 0xC0) == 0x80)
      ++second;
    // Refuses names that begin like a drive, such as "C:x". With a first character of two bytes
    // `second` is 2, so a colon after it is found as well; "ab:c" passes.
    unsafe = second < name.size() && name[second] == ':';
  }
  // `start` may equal the size, so that the empty segment after a last slash is looked at too:
  // "a//" is trimmed to "a/" and refused in the second round.
  for (std::size_t start = 0; !unsafe && start <= trimmed.size();) {
    std::size_t end = trimmed.find('/', start);
    if (end == std::string_view::npos) end = trimmed.size();
    const std::string_view segment = trimmed.substr(start, end - start);
    unsafe = segment.empty() || segment == "." || segment == "..";
    start = end + 1;
  }
  return !unsafe;
}

void validate_member_name(std::string_view name, std::string_view subject,
                          std::size_t max_name_bytes) {
  if (!is_safe_member_name(name, max_name_bytes))
    throw_error(ErrorCode::zip_member_name_unsafe, subject, name);
}

namespace {

class Refuser {
 public:
  // Keeps only a reference, so the rules must outlive the Refuser.
  explicit Refuser(const PackageRules& rules) : rules_(rules) {}

  // The refusal with the message of the row `code`: the format's own error when it throws
  // one, else the row's ValueError.
  template <class... Arguments>
  [[noreturn]] void operator()(Refusal refusal, const std::string& name, ErrorCode code,
                               const Arguments&... arguments) const {
    // The callback is expected to throw. If it returns, the general error below is thrown, so a
    // refusal never lets the caller go on.
    if (rules_.refuse)
      rules_.refuse(refusal, name, error_text(code, {ErrorArgument(arguments)...}));
    throw_error(code, arguments...);
  }

  // The refusal of an error already thrown: the format's own error, else `error` again.
  [[noreturn]] void passing(Refusal refusal, const ValueError& error) const {
    // The bare `throw` after this repeats the exception being handled, so this may only be called
    // from within a catch block.
    if (rules_.refuse) rules_.refuse(refusal, "", error.what());
    throw;
  }

 private:
  const PackageRules& rules_;
};

// Sorted by start, every member must end where the next one starts or before, and all of
// them before the central directory.
void check_ranges(const std::string& path, const PackageDirectory& directory,
                  const PackageRules& rules, const Refuser& refuse) {
  ArchiveLayout layout;
  try {
    layout = read_archive_layout(path);
  } catch (const ValueError& error) {
    refuse.passing(Refusal::kLayout, error);
  }
  // Two independent readings of the directory must agree on the number of entries. The index of a
  // range is used below to look up its name, which needs both lists to match.
  if (layout.entries.size() != directory.entries.size())
    refuse(Refusal::kLayout, "", ErrorCode::zip_layout_refused, "entry count differs");
  // The ZIP library hands names out as C strings, cut or altered at a NUL byte, so the name
  // rules see the stored bytes here.
  for (const EntryRange& range : layout.entries) {
    // Names without a NUL were already checked in preflight(). The ones left here break the name
    // rules in any case, so validate_member_name() throws if the callback did not.
    if (range.raw_name.find('\0') == std::string::npos) continue;
    if (rules.refuse) rules.refuse(Refusal::kUnsafeName, range.raw_name, "");
    validate_member_name(range.raw_name, rules.label + " ZIP entry", rules.max_name_bytes);
  }
  std::vector<EntryRange>& ranges = layout.entries;
  // Entries with the same start are ordered by index, which makes it predictable which of them is
  // named in the refusal.
  std::sort(ranges.begin(), ranges.end(), [](const EntryRange& a, const EntryRange& b) {
    return a.start != b.start ? a.start < b.start : a.index < b.index;
  });
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Comparing neighbours is enough: if each range ends by the start of the next, no two can
    // meet. Ranges 0 to 100 and 90 to 150 are refused, while 0 to 90 and 90 to 150 pass.
    const bool overlaps = (i + 1 < ranges.size() && ranges[i].end > ranges[i + 1].start) ||
                          ranges[i].end > layout.directory_start;
    if (overlaps) {
      const std::string& name = directory.entries[static_cast<std::size_t>(ranges[i].index)].name;
      refuse(Refusal::kOverlap, name, ErrorCode::zip_entries_overlap, rules.label, name);
    }
  }
}

}  // namespace

PackageRules package_rules(std::string label, const PackageBounds& bounds,
                           std::vector<PackageRules::MemberBound> member_bounds) {
  PackageRules rules;
  // Assigns only the PackageBounds part of the rules; the other fields keep their defaults unless
  // set below.
  static_cast<PackageBounds&>(rules) = bounds;
  rules.label = std::move(label);
  rules.bounds = std::move(member_bounds);
  return rules;
}

// `path` must name the file that `archive` was opened from, since the size and the ranges are read
// from the path and the entries from the archive.
PackageDirectory preflight(const std::string& path, const Archive& archive,
                           const PackageRules& rules) {
  const std::string& label = rules.label;
  const Refuser refuse(rules);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw OSError(errno, io::os_error_text(errno), path);
  if (static_cast<std::uint64_t>(info.st_size) > rules.max_compressed_bytes)
    refuse(Refusal::kFileSize, "", ErrorCode::zip_package_compressed_too_large, label);
  const std::uint64_t count = archive.size();
  if (count > rules.max_entries)
    refuse(Refusal::kEntryCount, "", ErrorCode::zip_package_too_many_entries, label,
           rules.max_entries);
  PackageDirectory directory;
  // Comes after the check of the count, so the memory reserved is limited by max_entries.
  directory.entries.reserve(static_cast<std::size_t>(count));
  // Both totals stay far below 2^64: each term is at most 2^64 - 1 only in theory, so they
  // are tested against their limits after every addition and never grow past one term more.
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  for (std::uint64_t index = 0; index < count; ++index) {
    Entry entry = archive.entry(index);
    const std::string& name = entry.name;
    if (!is_safe_member_name(name, rules.max_name_bytes)) {
      if (rules.refuse) rules.refuse(Refusal::kUnsafeName, name, "");
      validate_member_name(name, label + " ZIP entry", rules.max_name_bytes);
    }
    // The position is the index the entry will get, as each round that is not refused adds exactly
    // one entry at its end.
    if (!directory.positions.emplace(name, directory.entries.size()).second)
      refuse(Refusal::kDuplicate, name, ErrorCode::zip_entry_duplicate, label, name);
    // encryption_last only decides which refusal comes first when an encrypted entry also breaks
    // another rule; it is refused either way.
    if (entry.encrypted && !rules.encryption_last)
      refuse(Refusal::kEncrypted, name, ErrorCode::zip_entry_encrypted, label);
    if (entry.is_special_file())
      refuse(Refusal::kSpecialFile, name, ErrorCode::zip_entry_special,
             entry.is_symlink() ? "symbolic-link" : "special-file", label, name);
    if (rules.refuse_directory_data && entry.is_directory() &&
        (entry.size != 0 || entry.compressed_size != 0))
      refuse(Refusal::kDirectoryData, name, ErrorCode::zip_directory_entry_data, label, name);
    if (entry.size > rules.max_member_bytes)
      refuse(Refusal::kMemberSize, name, ErrorCode::zip_entry_too_large, label, name);
    for (const PackageRules::MemberBound& bound : rules.bounds) {
      // The size is compared first, so applies() is asked only about members above the limit.
      if (entry.size > bound.limit && bound.applies(name))
        refuse(Refusal::kMemberBound, name, bound.message, name);
    }
    // Compares with the room left instead of adding first, so the sum cannot wrap. With a limit of
    // 100 and 70 used, 30 more pass and 31 are refused.
    if (entry.compressed_size > rules.max_compressed_bytes - compressed)
      refuse(Refusal::kCompressedTotal, name, ErrorCode::zip_package_compressed_too_large, label);
    compressed += entry.compressed_size;
    if (entry.size > rules.max_uncompressed_bytes - uncompressed)
      refuse(Refusal::kUncompressedTotal, name, ErrorCode::zip_package_uncompressed_too_large,
             label);
    uncompressed += entry.size;
    // Empty members have no ratio and are skipped. Content that claims to come from 0 compressed
    // bytes is refused before the division; 1000 bytes from 10 give a ratio of 100.
    if (entry.size != 0 &&
        (entry.compressed_size == 0 ||
         static_cast<double>(entry.size) / static_cast<double>(entry.compressed_size) >
             rules.max_compression_ratio))
      refuse(Refusal::kRatio, name, ErrorCode::zip_compression_ratio_suspicious, label, name);
    if (entry.encrypted && rules.encryption_last)
      refuse(Refusal::kEncrypted, name, ErrorCode::zip_entry_encrypted, label);
    // `name` refers into `entry`, so it must not be used after this move.
    directory.entries.push_back(std::move(entry));
  }
  // Runs last because it needs the complete list of entries, for their number and for the names in
  // its messages.
  check_ranges(path, directory, rules, refuse);
  return directory;
}

}  // namespace pavix::zip
