// The Unicode facts the PO reader needs: White_Space (blank lines, keyword separators,
// trimming; the shared text layer decides the property) and a UTF-8 check that describes
// the first fault the way the reader's messages report it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pavix/text/utf8_validation.hpp"

namespace pavix::po {

// Byte length of the White_Space character at `at` in valid UTF-8, or 0 when there is none
// (also at the end of the text). Every line and keyword asks this, mostly of an ASCII
// character, which is answered here without a call.
std::size_t non_ascii_white_space_length_at(std::string_view utf8, std::size_t at);
inline std::size_t white_space_length_at(std::string_view utf8, std::size_t at) {
  if (at >= utf8.size()) return 0;
  const auto c = static_cast<unsigned char>(utf8[at]);
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r') ? 1 : 0;
  return non_ascii_white_space_length_at(utf8, at);
}

// `utf8` (valid UTF-8) without White_Space characters at its start, its end, or both.
std::string_view trim_start(std::string_view utf8);
std::string_view trim_end(std::string_view utf8);
std::string_view trim(std::string_view utf8);

// The first fault of bytes that are not valid UTF-8, and its description (see the shared
// text layer).
using text::describe_utf8_fault;
using text::find_utf8_fault;
using text::Utf8Fault;

}  // namespace pavix::po
