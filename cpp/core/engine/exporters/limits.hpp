// Bounds of the exporters on what a document may ask them to write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tabular/limits.hpp"

namespace pavix::exporters {

// IDML: units one export places, bytes of one unit id, and bytes of one rewritten Story.
inline constexpr std::uint64_t kMaxTranslationUnits = 10000000;
inline constexpr std::size_t kMaxUnitIdBytes = 4096;
inline constexpr std::uint64_t kMaxOutputStoryBytes = 1073741824ULL;

// JSON i18n: levels of nesting of the written tree, and characters of one path component.
inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxPathComponentChars = 64 * 1048576;

// XLSX: the most characters a worksheet cell holds.
inline constexpr std::size_t kMaxCellCharacters = tabular::kMaxXlsxCellChars;

// XLSX: the rows written into libxlsxwriter's file of rows between two looks at whether that
// file took them (it reports no failed write itself).
inline constexpr std::size_t kXlsxRowsBetweenChecks = 512;

}  // namespace pavix::exporters
