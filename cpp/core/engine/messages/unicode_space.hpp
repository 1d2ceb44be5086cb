// White space as the interpreter's str.isspace() and regular-expression \s see it, on UTF-8
// text: header values and number texts may carry any of these characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace pavix::text {

// The byte length of the white-space character starting at `pos`, or 0 when there is none.
size_t space_length_at(std::string_view text, size_t pos);

// `text` without white space at both ends.
std::string_view strip_space(std::string_view text);

// The number of code points in `text` (valid UTF-8 assumed).
size_t code_point_count(std::string_view text);

}  // namespace pavix::text
