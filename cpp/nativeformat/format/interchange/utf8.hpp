// UTF-8 measurements of the line reader. Validation is the shared strict check; columns are
// counted only when a diagnostic needs one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pavix/text/utf8.hpp"
#include "pavix/text/utf8_validation.hpp"

namespace pavix::interchange {

// Length in bytes of the longest prefix of `bytes` that is valid UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF). Equal to bytes.size() for valid text.
using text::valid_utf8_prefix;

// Characters in valid UTF-8 text.
inline std::uint64_t count_characters(std::string_view utf8) {
  return text::code_point_count(utf8);
}

// The 1-based column of byte `index` of `line`.
inline std::uint64_t column_at(std::string_view line, std::size_t index) {
  return 1 + count_characters(line.substr(0, index));
}

}  // namespace pavix::interchange
