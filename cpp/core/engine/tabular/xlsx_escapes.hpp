// The escapes a spreadsheet text carries for characters XML cannot hold: "_xHHHH_" stands
// for the UTF-16 code unit HHHH (hexadecimal, either case), so "_x0007_" is a bell and
// "_x005F_" an underscore, which is how a text that holds a literal "_x0041_" is written
// ("_x005F_x0041_"). Decoded left to right; a high surrogate followed by a low one gives
// one character, and an escape of a lone surrogate stays as written.
#pragma once

#include <string>
#include <string_view>

namespace pavix::tabular {

// Decodes the escapes of `text` (UTF-8) in place; a text without "_x" is left untouched.
void decode_xlsx_escapes(std::string& text);

}  // namespace pavix::tabular
