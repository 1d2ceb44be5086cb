// White space as the interpreter's str.isspace(), str.strip() and regular-expression \s see
// it (general category Zs, or bidirectional class WS, B or S), on UTF-8 text: header values,
// number texts and message patterns may carry any of these characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::text {

bool is_interpreter_space(char32_t code_point);

// The byte length of the white-space character starting at `pos`, or 0 when there is none
// (also past the end and at a malformed sequence).
std::size_t interpreter_space_length_at(std::string_view text, std::size_t pos);

// `text` without white space at both ends.
std::string_view strip_interpreter_space(std::string_view text);

}  // namespace pavix::text
