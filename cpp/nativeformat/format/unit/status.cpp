/*
 * Translates statuses and plural categories to names and back through one ordered table for each.
 * A number is its name's index, so naming is a direct lookup and parsing a linear search.
 */
#include "unit/status.hpp"

#include <array>

namespace pavix::unit {
namespace {

// The extra last name sits at index 6, so parsing "unknown" yields kUnknownStatus without a
// special case.
constexpr std::array<std::string_view, kStatusCount + 1> kStatusNames = {
    "new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"};

constexpr std::array<std::string_view, kPluralCategoryCount> kCategoryNames = {
    "generic", "zero", "one", "two", "few", "many", "other"};

template <std::size_t N>
std::uint8_t find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<std::uint8_t>(i);
  }
  // Equals both kInvalidStatus and kInvalidPluralCategory, so a table must stay shorter than 256
  // names.
  return 255;
}

}  // namespace

std::string_view status_name(NativeStatus status) {
  return kStatusNames[static_cast<std::uint8_t>(status)];
}

std::uint8_t parse_translation_status(std::string_view name) {
  return find_name(kStatusNames, name);
}

std::string_view plural_category_name(NativePluralCategory category) {
  return kCategoryNames[static_cast<std::uint8_t>(category)];
}

std::uint8_t parse_plural_category(std::string_view name) {
  return find_name(kCategoryNames, name);
}

}  // namespace pavix::unit
