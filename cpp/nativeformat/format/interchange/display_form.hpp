// The quoted display form of names, keys and unit ids in messages: between double quotes,
// with \" \\ \t \r \n \0, and \u{hex} (lower case, no leading zeros) for every other
// character that is not printable. Printable means a letter, mark, number, punctuation,
// symbol or space separator; controls, format characters, surrogates, private-use and
// unassigned code points and the line and paragraph separators are escaped.
#pragma once

#include <string>
#include <string_view>

namespace pavix::interchange {

// `text` is UTF-8; a byte that does not start a valid sequence is shown as \u{fffd}.
std::string quoted_display_form(std::string_view text);

}  // namespace pavix::interchange
