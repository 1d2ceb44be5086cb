/*
 * Maps names to numbers and back, turning a failed lookup into an empty result. Tag kinds go
 * through the unit library's own functions, while statuses and plural categories are searched for
 * in local arrays.
 */
#include "interchange/vocabularies.hpp"

#include <array>

#include "unit/tag_kind.hpp"

namespace pavix::interchange {
namespace {

template <std::size_t N>
std::optional<std::uint8_t> position_of(const std::array<std::string_view, N>& names,
                                        std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    // The cast keeps the index intact only while a list has at most 256 names.
    if (names[i] == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string_view tag_kind_name(std::uint8_t kind) {
  // The range is tested first, so the unit library is asked only about numbers below its count.
  return kind < unit::kTagKindCount ? unit::tag_kind_name(kind) : std::string_view();
}

std::optional<std::uint8_t> parse_tag_kind(std::string_view name) {
  const unit::TagKind kind = unit::parse_tag_kind(name);
  if (kind == unit::kInvalidTagKind) return std::nullopt;
  return kind;
}

std::optional<std::uint8_t> parse_translation_status(std::string_view name) {
  // The order is the numbering: "draft" at index 1 gives 1, so inserting or moving a name
  // renumbers those after it.
  static constexpr std::array<std::string_view, 7> kNames = {
      "new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"};
  return position_of(kNames, name);
}

std::optional<std::uint8_t> parse_plural_category(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {"generic", "zero", "one",  "two",
                                                             "few",     "many", "other"};
  return position_of(kNames, name);
}

}  // namespace pavix::interchange
