// Limits of regeneration on untrusted originals, each with the reason it exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/limits.hpp"
#include "pavix/zip/limits.hpp"
#include "po/limits.hpp"
#include "tabular/limits.hpp"

// PO. The original is copied one entry (block of non-blank lines) at a time.

namespace pavix::regen {

// Characters of one block, line ends included: bounds the entry held while it is updated.
inline constexpr std::size_t kMaxPoBlockCharacters = 67108864;
// Bytes per character at most in UTF-8: the PO reader that keys the entries is let through
// as many bytes, in one line and in one entry, as the character count accepts.
inline constexpr std::size_t kMaxUtf8CharacterBytes = 4;

// Whatever a catalogue's import reads, its regeneration reads too.
static_assert(kMaxUtf8CharacterBytes * kMaxPoBlockCharacters >= po::kLineContentLimit &&
                  kMaxUtf8CharacterBytes * kMaxPoBlockCharacters >= po::kEntryRawInputLimit,
              "PO regeneration reads less than the import");

}  // namespace pavix::regen

// JSON i18n. The reader's own limits on one token (size, nesting of skipped values) are
// those of the incremental JSON reader (io/limits.hpp).

namespace pavix::regen::json {

// Locales one run writes: each is a slot of the replacement index and a watched root name.
inline constexpr std::size_t kMaxTargetLocales = 256;
// Characters of one locale text: a longer one is no locale, and every root member name is
// compared with it.
inline constexpr std::size_t kMaxLocaleChars = 1024;
// Spaces per level of the regenerated layout: wider indents only inflate the output.
inline constexpr long long kMaxIndent = 32;
// Levels of nesting the writer follows (one frame and one path component each); depth 256
// itself is written.
inline constexpr std::size_t kMaxJsonDepth = 256;
// Characters of one path component, of one encoded path and of a unit's recorded path: as
// many as the JSON reader captures bytes of one value, so every name it reads has a place.
inline constexpr std::size_t kMaxCaptureChars = io::kMaxCaptureBytes;

}  // namespace pavix::regen::json

// TMX and XLIFF. The original is copied one record (translation unit) at a time; the caller
// may pass tighter bounds.

namespace pavix::regen::xml {

// Nodes of one record, the record element included: bounds the tree held while it is edited.
inline constexpr std::size_t kMaxRecordElements = 250000;
// Code points of a record's names, values and text.
inline constexpr std::size_t kMaxRecordCharacters = 67108864;
// Bytes of the comments and processing instructions after the root, held until it has ended.
inline constexpr std::size_t kMaxEpilogBytes = 16777216;

}  // namespace pavix::regen::xml

// XLSX: the shared package bounds, tighter ones for the parts read or rewritten, and the
// format's own row and cell limits.
namespace pavix::regen::xlsx {

inline constexpr zip::PackageBounds kPackageBounds{};
inline constexpr std::uint64_t kMaxCompressedBytes = kPackageBounds.max_compressed_bytes;
inline constexpr std::uint64_t kMaxZipEntries = kPackageBounds.max_entries;
inline constexpr std::size_t kMaxMemberNameBytes = kPackageBounds.max_name_bytes;
inline constexpr std::uint64_t kMaxMemberBytes = kPackageBounds.max_member_bytes;
inline constexpr std::uint64_t kMaxUncompressedBytes = kPackageBounds.max_uncompressed_bytes;
inline constexpr double kMaxCompressionRatio = kPackageBounds.max_compression_ratio;
// Declared sizes of the parts read whole or streamed through the rewriter.
inline constexpr std::uint64_t kMaxSharedStringsXmlBytes = 536870912ULL;
inline constexpr std::uint64_t kMaxWorkbookXmlBytes = 16777216ULL;
inline constexpr std::uint64_t kMaxRelationshipsXmlBytes = 16777216ULL;
inline constexpr std::uint64_t kMaxWorksheetXmlBytes = 536870912ULL;
// Bytes of the rewritten worksheet: translations may grow it past its original size.
inline constexpr std::uint64_t kMaxOutputWorksheetBytes = 4294967296ULL;
// Entries of the shared strings table, and the recent strings kept for lookups.
inline constexpr std::uint64_t kMaxSharedStrings = 10000000;
inline constexpr std::size_t kSharedStringCacheEntries = 256;
inline constexpr std::size_t kMaxRowColumns = tabular::kMaxXlsxColumns;
inline constexpr std::size_t kMaxCellCharacters = tabular::kMaxXlsxCellChars;

static_assert(kMaxSharedStringsXmlBytes <= kMaxMemberBytes &&
                  kMaxWorkbookXmlBytes <= kMaxMemberBytes &&
                  kMaxRelationshipsXmlBytes <= kMaxMemberBytes &&
                  kMaxWorksheetXmlBytes <= kMaxMemberBytes,
              "a part bound is tighter than the member bound");

}  // namespace pavix::regen::xlsx
