// The bounds of one catalogue entry and of the header as the PO writer renders them: the
// writer holds an entry whole while it is spooled and rendered, so its size is refused past
// these before either (checked in entry_limits.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pavix::po_output {

inline constexpr std::size_t kMaxPoEntryBytes = 16777216;
inline constexpr std::size_t kMaxRepeatedFields = 65536;  // comments, flags, references, lines
inline constexpr std::size_t kMaxMetadataFields = 4096;
inline constexpr std::size_t kMaxMetadataBytes = 16777216;
// Most msgstr[n] lines one plural entry is written with.
inline constexpr std::uint32_t kMaxPluralOutputForms = 256;
inline constexpr std::uint64_t kMaxGettextIndex = 4294967295ull;
inline constexpr std::string_view kUnitIdMarkerPrefix = "pavix-unit-id-v1:";
// A unit id's marker holds it as hexadecimal, two characters a byte, after the prefix.
inline constexpr std::size_t kMaxMarkedUnitIdBytes =
    (kMaxPoEntryBytes - kUnitIdMarkerPrefix.size()) / 2;

// Entries a spool's write-out gives between two calls of its batch check: how many may
// still be written after Ctrl-C or a cancellation.
inline constexpr std::size_t kWriteOutBatchEntries = 512;

static_assert(kMaxMetadataBytes <= kMaxPoEntryBytes, "the header is one entry");

}  // namespace pavix::po_output
