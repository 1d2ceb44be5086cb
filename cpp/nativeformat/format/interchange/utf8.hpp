// UTF-8 measurements of the line reader. Lines are mostly ASCII, so validation checks eight
// bytes at a time and decodes only around non-ASCII bytes; columns are counted only when a
// diagnostic needs one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pavix/text/utf8.hpp"

namespace pavix::interchange {

// Length in bytes of the longest prefix of `bytes` that is valid UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF). Equal to bytes.size() for valid text.
std::size_t valid_utf8_prefix(std::string_view bytes);

// Characters in valid UTF-8 text.
inline std::uint64_t count_characters(std::string_view utf8) {
  return text::code_point_count(utf8);
}

// The 1-based column of byte `index` of `line`.
inline std::uint64_t column_at(std::string_view line, std::size_t index) {
  return 1 + count_characters(line.substr(0, index));
}

}  // namespace pavix::interchange
