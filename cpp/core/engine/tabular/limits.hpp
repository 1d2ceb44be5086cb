// Bounds on the sheets the tabular readers take from untrusted files (CSV text, XLSX
// packages). Each stops one row, cell or package from taking memory without end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pavix/zip/limits.hpp"

namespace pavix::tabular {

// Longest CSV cell, in characters: the field limit of Python's csv module, so a sheet the
// standard library reads is read here too. Without it an unterminated quote would pull the
// rest of the file into one cell.
inline constexpr std::size_t kMaxCsvCellChars = 131072;

// Columns of an XLSX row (A to XFD) and characters of an XLSX cell: the limits of the format
// itself, which the workbook writers and regeneration keep too.
inline constexpr std::size_t kMaxXlsxColumns = 16384;
inline constexpr std::size_t kMaxXlsxCellChars = 32767;
// Bytes of one XLSX cell's text as the file spells it, before its escapes are decoded: an
// escape ("_x0001_" for a control character) spells one character with seven, the most any
// character takes, so a cell the format allows always fits.
inline constexpr std::size_t kMaxXlsxCellSpelledBytes = 7 * kMaxXlsxCellChars;
// Rows of an XLSX worksheet: a row number beyond it cannot come from a real workbook, and
// the empty rows before it would be yielded one by one.
inline constexpr std::uint64_t kMaxXlsxRows = 1048576;

// References of formula cells without a value a warning lists: the count says how many more.
inline constexpr std::size_t kMaxListedFormulaCells = 10;

// XLSX package limits, checked on the central directory before anything is decompressed:
// the shared package bounds, and tighter ones for the parts read whole.
inline constexpr zip::PackageBounds kXlsxPackageBounds{};
inline constexpr std::uint64_t kMaxXlsxZipEntries = kXlsxPackageBounds.max_entries;
inline constexpr std::uint64_t kMaxXlsxCompressedBytes = kXlsxPackageBounds.max_compressed_bytes;
inline constexpr std::uint64_t kMaxXlsxUncompressedBytes =
    kXlsxPackageBounds.max_uncompressed_bytes;
inline constexpr std::uint64_t kMaxXlsxMemberBytes = kXlsxPackageBounds.max_member_bytes;
inline constexpr std::uint64_t kMaxXlsxWorksheetBytes = 536870912ULL;
inline constexpr std::uint64_t kMaxXlsxSharedStringsBytes = 536870912ULL;
inline constexpr double kMaxXlsxCompressionRatio = kXlsxPackageBounds.max_compression_ratio;
inline constexpr std::size_t kMaxXlsxMemberNameBytes = kXlsxPackageBounds.max_name_bytes;
// Most bytes of the small package parts the reader loads whole (workbook, relationships).
inline constexpr std::uint64_t kMaxXlsxPartBytes = 64ULL << 20;

static_assert(kMaxXlsxWorksheetBytes <= kMaxXlsxMemberBytes &&
                  kMaxXlsxSharedStringsBytes <= kMaxXlsxMemberBytes &&
                  kMaxXlsxPartBytes <= kMaxXlsxMemberBytes,
              "a part bound is tighter than the member bound");

}  // namespace pavix::tabular
