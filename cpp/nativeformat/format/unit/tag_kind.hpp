// Inline-code kinds, numbered in the declaration order of the package's TieType.
#pragma once

#include <cstdint>
#include <string_view>

namespace pavix::unit {

using TagKind = std::uint8_t;

inline constexpr TagKind kTagKindCount = 61;
inline constexpr TagKind kInvalidTagKind = 255;
inline constexpr TagKind kPlaceholderStandalone = 60;

// The value text of a kind ("a.open" ... "placeholder.standalone").
std::string_view tag_kind_name(TagKind kind);

// The kind named by `name` (exact, case-sensitive), or kInvalidTagKind.
TagKind parse_tag_kind(std::string_view name);

}  // namespace pavix::unit
