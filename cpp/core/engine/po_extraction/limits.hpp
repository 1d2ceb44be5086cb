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

// Lines and list items of one entry, and its distinct msgstr[n] indexes, shared with the
// native PO reader (pavix/po/limits.hpp).
using po::kMaxEntryLines;
using po::kMaxPluralForms;
using po::kMaxRepeatedFields;

// The unit-id registry keeps at most this many ids, and this many bytes of id text, in memory
// before it moves them to its disk spool.
inline constexpr std::size_t kIdMemoryCount = 4096;
inline constexpr std::size_t kIdMemoryBytes = 2097152;

// Token limit of the catalogue's Plural-Forms expression (the plural rules' default).
inline constexpr std::int64_t kPluralFormsMaxTokens = 512;

}  // namespace pavix::po_extraction
