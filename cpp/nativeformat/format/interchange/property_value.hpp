// The four kinds of property value of the interchange text, in their fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pavix::interchange {

struct QuotedString {
  std::string text;
  friend bool operator==(const QuotedString&, const QuotedString&) = default;
};

struct DecimalInteger {
  std::int64_t value = 0;
  friend bool operator==(const DecimalInteger&, const DecimalInteger&) = default;
};

struct EnumIdentifier {
  std::string name;
  friend bool operator==(const EnumIdentifier&, const EnumIdentifier&) = default;
};

struct StringArray {
  std::vector<std::string> items;
  friend bool operator==(const StringArray&, const StringArray&) = default;
};

using PropertyValue = std::variant<QuotedString, DecimalInteger, EnumIdentifier, StringArray>;

// The words that name the kinds in messages: "quoted string", "decimal integer",
// "enum identifier", "JSON string array".
std::string_view value_kind_word(std::size_t variant_index);

}  // namespace pavix::interchange
