// The Unicode facts the PO reader needs: White_Space (blank lines, keyword separators,
// trimming; the shared text layer decides the property) and a UTF-8 check that describes
// the first fault the way the reader's messages report it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::po {

// Byte length of the White_Space character at `at` in valid UTF-8, or 0 when there is none
// (also at the end of the text).
std::size_t white_space_length_at(std::string_view utf8, std::size_t at);

// `utf8` (valid UTF-8) without White_Space characters at its start, its end, or both.
std::string_view trim_start(std::string_view utf8);
std::string_view trim_end(std::string_view utf8);
std::string_view trim(std::string_view utf8);

// The first fault of a byte string that is not valid UTF-8: `valid_up_to` bytes are good;
// then either a sequence of `invalid_length` (1 to 3) bytes that no valid text holds, or,
// with `invalid_length` 0, a sequence cut short by the end of the bytes.
struct Utf8Fault {
  std::size_t valid_up_to = 0;
  std::size_t invalid_length = 0;
};

// None when `bytes` is valid UTF-8 (no surrogates, nothing above U+10FFFF, shortest forms).
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);

// "invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I".
std::string describe_utf8_fault(const Utf8Fault& fault);

}  // namespace pavix::po
