// Checking an XLSX package on its central directory alone, before anything is decompressed:
// entry count, names, duplicates, encryption, symbolic links, sizes and compression ratios
// against the limits of limits.hpp.
#pragma once

#include <string>
#include <string_view>

#include "pavix/zip/archive.hpp"

namespace pavix::tabular {

// Throws ValueError "unsafe XLSX ZIP entry: <quoted name>" for a name that is empty, longer
// than kMaxXlsxMemberNameBytes, absolute, with a backslash, a NUL, a drive letter, or an
// empty, "." or ".." part (one final "/" of a directory entry aside).
void validate_member_name(std::string_view name);

// Throws ValueError with the limit's message for the first check the package at `path`
// fails; pavix::OSError for a missing or unreadable file and zip::ZipError for one that is
// no ZIP archive. Returns the opened archive for the reader to go on with.
zip::Archive preflight_workbook(const std::string& path);

}  // namespace pavix::tabular
