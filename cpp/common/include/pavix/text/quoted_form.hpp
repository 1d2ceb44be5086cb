// The interpreter's printable quoted form of a text, used for identifiers in messages:
// single quotes, or double quotes when the text holds a single quote and no double quote;
// backslash escapes for the quote, backslash, tab, line feed, carriage return and every
// character the interpreter does not print as it is.
#pragma once

#include <string>
#include <string_view>

namespace pavix::text {

// `utf8` is UTF-8, where encoded surrogates (from texts with lone surrogates) are allowed.
std::string quoted_form(std::string_view utf8);

// Whether the interpreter prints the code point as it is.
bool is_printable(char32_t code_point);

}  // namespace pavix::text
