// Whether a workbook libxlsxwriter packed is whole. libxlsxwriter writes its parts and the
// package without looking at what a write returned, so a folder that fills up (or a file-size
// limit lowered) while it packs leaves a cut part or a cut package behind with no error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pavix::exporters {

// What is wrong with the package at `path`, or std::nullopt when it is whole: it opens as a
// ZIP archive, every member reads to its declared size and CRC-32, every XML part ends with
// its root element's closing tag, and the sheet part holds at least `rows_bytes` bytes (the
// rows it was made from).
std::optional<std::string> packed_workbook_fault(const std::string& path, std::uint64_t rows_bytes);

}  // namespace pavix::exporters
