#include "messages/message_memo.hpp"

#include "messages/limits.hpp"
#include "messages/lru_cache.hpp"
#include "messages/message_parser.hpp"

namespace pavix::messages {
namespace {

using PatternMemo = LruCache<std::u32string, Message>;

PatternMemo& memo() {
  // Never destroyed: used until the process exits.
  static auto* instance = new PatternMemo(kMaxMemoisedPatterns, kMaxPatternMemoBytes);
  return *instance;
}

// A generous bound of the bytes an entry holds: the key twice (list and index) and a parsed
// tree, which holds the pattern's text again and at worst a node for every few characters.
size_t memo_charge(const std::u32string& pattern) {
  return 64 * pattern.size() + 256;
}

}  // namespace

std::shared_ptr<const Message> parse_default_message(const std::u32string& pattern) {
  const bool memoised = pattern.size() <= kMaxMemoisedPatternLength;
  if (memoised)
    if (auto message = memo().find(pattern)) return message;
  auto message = std::make_shared<const Message>(MessageParser(pattern).parse());
  if (!memoised) return message;
  return memo().insert(pattern, std::move(message), memo_charge(pattern));
}

}  // namespace pavix::messages
