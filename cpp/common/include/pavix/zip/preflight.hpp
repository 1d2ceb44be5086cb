// Vetting a ZIP package on its central directory alone, before any member is decompressed:
// the file size, the entry count, each entry's name, flags, attributes and declared sizes,
// and running totals. Every package reader (XLSX import and regeneration, IDML) runs the
// same rules; a reader's rules name its format in the messages and add the tighter bounds of
// its own parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/zip/archive.hpp"
#include "pavix/zip/limits.hpp"

namespace pavix::zip {

// What a preflight refused; a format that words its own messages switches on it.
enum class Refusal {
  kFileSize,           // the file is larger than max_compressed_bytes
  kEntryCount,         // more entries than max_entries
  kUnsafeName,         // validate_member_name refused the name
  kDuplicate,          // a name seen before
  kSpecialFile,        // a symbolic link, device, FIFO or socket entry
  kDirectoryData,      // a directory entry that declares data (refuse_directory_data)
  kMemberSize,         // one entry over max_member_bytes
  kMemberBound,        // one entry over a MemberBound (its own message)
  kCompressedTotal,    // compressed sizes together over max_compressed_bytes
  kUncompressedTotal,  // declared sizes together over max_uncompressed_bytes
  kRatio,              // one entry over max_compression_ratio
  kEncrypted,          // an encrypted entry
  kOverlap,            // entries whose bytes overlap each other or the central directory
  kLayout,             // records that do not lie where the directory says
};

struct PackageRules : PackageBounds {
  std::string label;  // format name at the head of the messages: "XLSX", "IDML"
  // A directory entry ("name/") must declare no data.
  bool refuse_directory_data = false;
  // Encryption is tested after the size and ratio tests of the entry rather than before.
  bool encryption_last = false;

  // A tighter declared-size bound for some members, tested after the member limit.
  struct MemberBound {
    std::function<bool(std::string_view name)> applies;
    std::uint64_t limit = 0;
    ErrorCode message;  // its row, handed the member name (a row without a slot leaves it)
  };
  std::vector<MemberBound> bounds;

  // When set, called for every refusal with the entry name (empty for the whole package) and
  // the message the layer would use; it throws the format's own error. When it returns, the
  // layer throws ValueError with its message.
  std::function<void(Refusal, const std::string& name, const std::string& message)> refuse;
};

// The rules of a package format: its bounds, its name at the head of the messages, and the
// tighter bounds of some of its members.
PackageRules package_rules(std::string label, const PackageBounds& bounds,
                           std::vector<PackageRules::MemberBound> member_bounds = {});

// The vetted directory: every entry in central-directory order, and their positions by name.
struct PackageDirectory {
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> positions;

  // The entry of exactly `name`, or nullptr.
  const Entry* find(std::string_view name) const;
};

// False for a name validate_member_name refuses.
bool is_safe_member_name(std::string_view name, std::size_t max_name_bytes = kMaxNameBytes);

// Throws ValueError "unsafe <subject>: <quoted name>" (the subject is e.g. "XLSX ZIP entry")
// for a name that is empty, longer than `max_name_bytes`, absolute, with a backslash or a NUL,
// a drive prefix ("C:"), or an empty, "." or ".." segment (one final "/" of a directory entry
// aside).
void validate_member_name(std::string_view name, std::string_view subject,
                          std::size_t max_name_bytes = kMaxNameBytes);

// Runs the rules on the package file at `path`, already open as `archive`; the first refusal
// throws ValueError with its message. Per entry, in directory order: name, duplicate, file
// encryption (or last), file type, directory data, member size and bounds, running totals,
// ratio; then the
// byte ranges of all entries, which must neither overlap each other nor the central
// directory, so that the declared totals bound what reading the package inflates. OSError
// when the file cannot be read.
PackageDirectory preflight(const std::string& path, const Archive& archive,
                           const PackageRules& rules);

}  // namespace pavix::zip
