// Bounds on what one PO catalogue may make the extractor hold. Catalogues come from
// translators, vendors and downloads, so every size here is one an attacker could choose.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pavix/po/limits.hpp"

namespace pavix::po_extraction {

// Bytes of one physical line, its terminator not counted: keeps the line buffer bounded
// however the file is cut into lines.
inline constexpr std::size_t kMaxLineBytes = 1048576;

// Raw bytes (terminators included) of the non-blank lines of one entry: bounds the texts one
// entry is gathered into.
inline constexpr std::uint64_t kMaxEntryBytes = 16777216;

// Non-blank lines of one entry: bounds the pieces continuation lines add.
inline constexpr std::uint64_t kMaxEntryLines = 65536;

// Items of each list of one entry (flags, references, previous lines, extracted and
// translator comments): a line may add many items, so the line limit alone does not bound them.
inline constexpr std::size_t kMaxRepeatedFields = 65536;

// Distinct msgstr[n] indexes of one entry, shared with the native PO reader: each index
// becomes a unit with an id and a plural category.
using po::kMaxPluralForms;

// The unit-id registry keeps at most this many ids, and this many bytes of id text, in memory
// before it moves them to its disk spool.
inline constexpr std::size_t kIdMemoryCount = 4096;
inline constexpr std::size_t kIdMemoryBytes = 2097152;

// Token limit of the catalogue's Plural-Forms expression (the plural rules' default).
inline constexpr std::int64_t kPluralFormsMaxTokens = 512;

}  // namespace pavix::po_extraction
