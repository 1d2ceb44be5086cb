// A unit's extensions (key and value texts, in order) packed into one byte string, for records
// that make their dict only when it is read: an import of a hundred thousand units would
// otherwise build as many dicts that most callers never look at. The bytes never leave the
// process. Each value is its length (a base-128 number) followed by its bytes; each key is
// written so too, or, for one of the few names that units repeat ("input_format",
// "json_path", "resource"...), as its index in a process-wide table of names (bounded at
// kMostPackedKeys; a name met past that is written whole).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::unit {

inline constexpr std::size_t kMostPackedKeys = 1024;
// Names longer than this are never put in the table.
inline constexpr std::size_t kLongestPackedKey = 64;

// `pairs` packed into `packed` (its content replaced); false, `packed` left unspecified, when
// a text is too long to pack (4 GiB).
bool pack_pairs_into(const StringPairs& pairs, std::string& packed);

// The pairs `packed` holds, in order. A string cut short gives the whole pairs before the cut.
StringPairs unpack_pairs(std::string_view packed);

// The value of the first pair named `key`, viewed in `packed`; none when no pair has it.
std::optional<std::string_view> packed_pair_value(std::string_view packed, std::string_view key);

}  // namespace pavix::unit
