// A unit's extensions (key and value texts, in order) packed into one byte string, for records
// that make their dict only when it is read: an import of a hundred thousand units would
// otherwise build as many dicts that most callers never look at. Each text is its length as
// four bytes (native order: the bytes never leave the process) followed by its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::unit {

// `pairs` packed into `packed` (its content replaced); false, `packed` left unspecified, when
// a text is too long for its four-byte length.
bool pack_pairs_into(const StringPairs& pairs, std::string& packed);

// The pairs `packed` holds, in order. A string cut short gives the whole pairs before the cut.
StringPairs unpack_pairs(std::string_view packed);

// The value of the first pair named `key`, viewed in `packed`; none when no pair has it.
std::optional<std::string_view> packed_pair_value(std::string_view packed, std::string_view key);

}  // namespace pavix::unit
