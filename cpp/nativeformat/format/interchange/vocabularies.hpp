// The three name lists of enumerated property values: inline tag kinds, translation
// statuses and plural categories. Each maps names to numbers by position; names are compared
// exactly (case and surrounding spaces matter) and an unknown name gives no number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pavix::interchange {

// "a.open" (0) ... "placeholder.standalone" (60); an empty view for other numbers.
std::string_view tag_kind_name(std::uint8_t kind);
std::optional<std::uint8_t> parse_tag_kind(std::string_view name);

// "new" 0, "draft" 1, "translated" 2, "reviewed" 3, "approved" 4, "rejected" 5, "unknown" 6.
std::optional<std::uint8_t> parse_translation_status(std::string_view name);

// "generic" 0, "zero" 1, "one" 2, "two" 3, "few" 4, "many" 5, "other" 6.
std::optional<std::uint8_t> parse_plural_category(std::string_view name);

}  // namespace pavix::interchange
