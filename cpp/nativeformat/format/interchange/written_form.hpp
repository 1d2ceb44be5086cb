// The written form of values, as the interchange writer produces them and the lexer reads
// them back: strings between double quotes with \" \\ \b \t \n \f \r, \u00XX (lower-case
// hexadecimal) for the other characters below U+0020, everything else unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interchange/property_value.hpp"

namespace pavix::interchange {

// Appends `text` (UTF-8) in its quoted form.
void append_quoted_string(std::string& out, std::string_view text);

// Appends a value: quoted string, decimal integer, bare identifier, or "[" quoted elements
// joined by ", " "]".
void append_property_value(std::string& out, const PropertyValue& value);

// The byte length of `text` in its quoted form, quotes included; saturates at the largest
// 64-bit value instead of wrapping. The writer uses it to enforce its line limit before
// building the line.
std::uint64_t escaped_string_length(std::string_view text);

}  // namespace pavix::interchange
