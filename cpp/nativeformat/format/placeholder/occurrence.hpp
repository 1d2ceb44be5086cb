// One placeholder found in a text. Offsets count bytes of the UTF-8 text, half-open.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "placeholder/catalogue.hpp"

namespace pavix::placeholder {

struct PlaceholderOccurrence {
  PlaceholderSyntax syntax;
  PlaceholderRole role;
  PlaceholderValueType value_type;
  // The name or number written in the placeholder, or "@" and the family's running count.
  std::string key;
  std::size_t start_byte;
  std::size_t end_byte;
  // Where the key is written; both absent for an automatic key.
  std::optional<std::size_t> key_start_byte;
  std::optional<std::size_t> key_end_byte;
  std::string original_text;

  friend bool operator==(const PlaceholderOccurrence&, const PlaceholderOccurrence&) = default;
};

}  // namespace pavix::placeholder
