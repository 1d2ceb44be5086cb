// Strict UTF-8 validation for bytes read from files: shortest forms only, no encoded
// surrogates, nothing above U+10FFFF. Texts are mostly ASCII, so the check skips ASCII runs a
// block at a time, takes common well-formed sequences in one step and looks closely only at
// the rest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::text {

// The first fault of a byte string that is not valid UTF-8: `valid_up_to` bytes are good;
// then either a sequence of `invalid_length` (1 to 3) bytes that no valid text holds, or,
// with `invalid_length` 0, a sequence cut short by the end of the bytes.
struct Utf8Fault {
  std::size_t valid_up_to = 0;
  std::size_t invalid_length = 0;
};

// None when `bytes` is valid UTF-8.
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);

// Length in bytes of the longest valid prefix of `bytes` (bytes.size() for valid text).
inline std::size_t valid_utf8_prefix(std::string_view bytes) {
  const auto fault = find_utf8_fault(bytes);
  return fault ? fault->valid_up_to : bytes.size();
}

// "invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I": the fault in the words of the readers'
// messages.
std::string describe_utf8_fault(const Utf8Fault& fault);

}  // namespace pavix::text
