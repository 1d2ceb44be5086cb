/*
 * Names a property value's kind by its variant index; the words must keep the order of
 * PropertyValue's alternatives.
 */
#include "interchange/property_value.hpp"

#include <array>

namespace pavix::interchange {

std::string_view value_kind_word(std::size_t variant_index) {
  static constexpr std::array<std::string_view, 4> kWords = {
      "quoted string", "decimal integer", "enum identifier", "JSON string array"};
  return kWords[variant_index < kWords.size() ? variant_index : 0];
}

}  // namespace pavix::interchange
