// The process-wide memo of patterns parsed with the default limits, so formatting the same
// pattern text again skips the parser.
#pragma once

#include <memory>
#include <string>

#include "messages/message_tree.hpp"

namespace pavix::messages {

// The message of `pattern` parsed with the default limits; throws the parser's errors.
// Holds the most recently used patterns of at most kMaxMemoisedPatternLength code points,
// kMaxMemoisedPatterns of them in at most kMaxPatternMemoBytes bytes, dropping the least
// recently used first; longer patterns and failures are never stored. Thread-safe.
std::shared_ptr<const Message> parse_default_message(const std::u32string& pattern);

}  // namespace pavix::messages
