// The process-wide table of the attribute sets packed codes name by index (see
// packed_tags.hpp): placeholders repeat the same few sets in unit after unit.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "unit/unit_record.hpp"

namespace pavix::unit {

inline constexpr std::size_t kMostAttributeSets = 4096;

// The index of `pairs`, whose packed text is `key`, added when new; nullopt when the table is
// full and lacks them.
std::optional<std::size_t> packed_attribute_set_index(const StringPairs& pairs,
                                                      const std::string& key);
// The same for pairs given as views: the set is copied only when it is added.
std::optional<std::size_t> packed_attribute_set_index(
    std::span<const std::pair<std::string_view, std::string_view>> pairs, const std::string& key);

// The set at `index`; throws std::runtime_error for an index the table does not hold. The
// table is only ever appended to, so the set stays where it is for the process.
const StringPairs& packed_attribute_set(std::size_t index);

}  // namespace pavix::unit
