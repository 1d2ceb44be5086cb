#include "messages/message_memo.hpp"

#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "messages/message_parser.hpp"

namespace pavix::messages {
namespace {

// Longer patterns are parsed each time: a full memo of them would hold gigabytes.
constexpr size_t kLongestMemoisedPattern = 65536;

class PatternMemo {
 public:
  std::shared_ptr<const Message> find(const std::u32string& pattern) {
    std::lock_guard lock(mutex_);
    const auto found = index_.find(pattern);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }

  void store(const std::u32string& pattern, std::shared_ptr<const Message> message) {
    std::lock_guard lock(mutex_);
    if (index_.count(pattern)) return;  // another thread parsed it meanwhile
    order_.emplace_front(pattern, std::move(message));
    index_.emplace(order_.front().first, order_.begin());
    if (order_.size() > kParsedPatternMemoSize) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  using Entry = std::pair<std::u32string, std::shared_ptr<const Message>>;
  std::mutex mutex_;
  std::list<Entry> order_;  // most recently used first
  // Keys view the texts held in `order_`, whose nodes never move.
  std::unordered_map<std::u32string_view, std::list<Entry>::iterator> index_;
};

PatternMemo& memo() {
  static auto* instance = new PatternMemo();  // never destroyed: used until process exit
  return *instance;
}

}  // namespace

std::shared_ptr<const Message> parse_default_message(const std::u32string& pattern) {
  if (auto message = memo().find(pattern)) return message;
  auto message = std::make_shared<const Message>(MessageParser(pattern).parse());
  if (pattern.size() <= kLongestMemoisedPattern) memo().store(pattern, message);
  return message;
}

}  // namespace pavix::messages
