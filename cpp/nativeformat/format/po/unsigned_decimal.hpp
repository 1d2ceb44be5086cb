// The unsigned numbers a PO file writes (plural indexes, the nplurals count): an optional
// "+", then ASCII digits only, at most 2^32 - 1.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace pavix::po {

// None for an empty text, any other character, or a value above the 32-bit range.
inline std::optional<std::uint32_t> parse_unsigned32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace pavix::po
