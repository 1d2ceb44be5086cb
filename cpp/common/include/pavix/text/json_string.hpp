// JSON strings written exactly as the interpreter's JSON encoder writes them without ASCII
// escaping, so the text reads back with any JSON parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavix::text {

// Appends `utf8` as a JSON string: quotation mark and reverse solidus escaped, the five
// short escapes \b \t \n \f \r, every other character below U+0020 as \u00xx in lower-case
// hexadecimal, everything else (solidus, U+007F, non-ASCII) unchanged. Surrogates encoded
// in the input pass through as they are.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace pavix::text
