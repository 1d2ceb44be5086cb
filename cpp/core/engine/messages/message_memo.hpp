// The process-wide memo of patterns parsed with the default limits, so formatting the same
// pattern text again skips the parser.
#pragma once

#include <memory>
#include <string>

#include "messages/message_tree.hpp"

namespace pavix::messages {

inline constexpr size_t kParsedPatternMemoSize = 1024;

// The message of `pattern` parsed with the default limits. Holds the most recently used
// patterns, dropping the least recently used first; failures are never stored. Thread-safe.
std::shared_ptr<const Message> parse_default_message(const std::u32string& pattern);

}  // namespace pavix::messages
