// Failures of the XML tokenizer. A SyntaxError is malformed markup (the input is not XML);
// its message reads "invalid XML: " and the description, the form the package shows for every
// parser failure. Limit breaches and reader-level rules use plain ValueError messages.
#pragma once

#include <cstdint>
#include <string>

#include "pavix/common/errors.hpp"

namespace pavix::xml {

struct SyntaxError : ValueError {
  SyntaxError(const std::string& description, std::uint64_t byte_position)
      : ValueError("invalid XML: " + description + " at byte " + std::to_string(byte_position)),
        description(description),
        position(byte_position) {}
  std::string description;  // without the prefix and the position
  std::uint64_t position;   // byte offset in the (decoded) stream where the fault was found
};

}  // namespace pavix::xml
