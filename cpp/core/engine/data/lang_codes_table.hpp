// The fixed language and country code tables: (code, English name) pairs in definition
// order. Member names of the package's enumerations are these codes, reserved words of the
// host language carrying a trailing underscore.
#pragma once

#include <span>

namespace pavix::data {

struct CodeDefinition {
  const char* name;   // the code, as the member name
  const char* value;  // the English name, UTF-8
};

// 199 language definitions, aliases (repeated names) included.
std::span<const CodeDefinition> language_definitions();

// 249 country definitions, ordered by English name.
std::span<const CodeDefinition> country_definitions();

}  // namespace pavix::data
