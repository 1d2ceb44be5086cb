// Where each member's bytes lie in a ZIP file, read from the central directory and the local
// headers themselves. libzip does not report member offsets, and a hostile archive can point
// many directory records at one local header, so that one small compressed stream is inflated
// once per record: the preflight checks these ranges for overlaps before anything is inflated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pavix::zip {

struct EntryRange {
  std::uint64_t index = 0;  // the record's place in the central directory
  std::uint64_t start = 0;  // offset of the local header
  std::uint64_t end = 0;    // one past the last byte of the member's compressed data
  std::string raw_name;     // the record's name bytes as stored (libzip alters a NUL byte)
};

struct ArchiveLayout {
  std::vector<EntryRange> entries;  // in central-directory order
  std::uint64_t directory_start = 0;
};

// Reads the layout of the ZIP file at `path` (ZIP64 records included). Throws ValueError
// "ZIP directory records cannot be laid out: <reason>" for a directory or local header that is
// not where the records say, pavix::OSError when the file cannot be read.
ArchiveLayout read_archive_layout(const std::string& path);

}  // namespace pavix::zip
