#include "unit/packed_attribute_sets.hpp"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "pavix/common/error_table.hpp"

namespace pavix::unit {
namespace {

// Attribute sets by index, and the index of each set by its packed text. Adding takes a lock,
// so packing may run on any thread; a set once added is published by index and read without
// one, since every packed code read names its set.
class AttributeSetTable {
 public:
  // `made()` gives the set's pairs, asked for only when the set is added.
  template <class Made>
  std::optional<std::size_t> index_of(const std::string& key, Made made) {
    const std::lock_guard lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) return found->second;
    if (sets_.size() >= kMostAttributeSets) return std::nullopt;
    sets_.push_back(made());
    const std::size_t index = sets_.size() - 1;
    index_.emplace(key, index);
    published_[index].store(&sets_.back(), std::memory_order_release);
    return index;
  }

  const StringPairs& at(std::size_t index) const {
    const StringPairs* set =
        index < published_.size() ? published_[index].load(std::memory_order_acquire) : nullptr;
    if (!set) throw_error(ErrorCode::packed_codes_without_attribute_set);
    return *set;
  }

 private:
  std::mutex mutex_;
  std::deque<StringPairs> sets_;  // only ever appended to: a set stays where it is
  std::unordered_map<std::string, std::size_t> index_;
  std::array<std::atomic<const StringPairs*>, kMostAttributeSets> published_{};
};

AttributeSetTable& attribute_sets() {
  static AttributeSetTable* const table = new AttributeSetTable;  // lives for the process
  return *table;
}

}  // namespace

std::optional<std::size_t> packed_attribute_set_index(const StringPairs& pairs,
                                                      const std::string& key) {
  return attribute_sets().index_of(key, [&] { return pairs; });
}

std::optional<std::size_t> packed_attribute_set_index(
    std::span<const std::pair<std::string_view, std::string_view>> pairs, const std::string& key) {
  return attribute_sets().index_of(key, [&] {
    StringPairs made;
    made.reserve(pairs.size());
    for (const auto& [name, value] : pairs) made.emplace_back(name, value);
    return made;
  });
}

const StringPairs& packed_attribute_set(std::size_t index) {
  return attribute_sets().at(index);
}

}  // namespace pavix::unit
