// The interpreter's quoted form of a text (what repr() shows for a str), used for values in
// messages: single quotes, or double quotes when the text holds a single quote and no double
// quote; backslash escapes for the quote, backslash, tab, line feed, carriage return and
// every character the interpreter's printable rule does not print as it is.
#pragma once

#include <string>
#include <string_view>

namespace pavix::text {

// `utf8` is UTF-8, where encoded surrogates (from texts with lone surrogates) are allowed.
std::string quoted_form(std::string_view utf8);

}  // namespace pavix::text
