#include "unit/packed_attribute_sets.hpp"

#include <deque>
#include <mutex>
#include <unordered_map>

#include "pavix/common/error_table.hpp"

namespace pavix::unit {
namespace {

// Attribute sets by index, and the index of each set by its packed text. Guarded by a lock,
// so packing and reading may run on any thread.
class AttributeSetTable {
 public:
  // `made()` gives the set's pairs, asked for only when the set is added.
  template <class Made>
  std::optional<std::size_t> index_of(const std::string& key, Made made) {
    const std::lock_guard lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) return found->second;
    if (sets_.size() >= kMostAttributeSets) return std::nullopt;
    sets_.push_back(made());
    index_.emplace(key, sets_.size() - 1);
    return sets_.size() - 1;
  }

  const StringPairs& at(std::size_t index) {
    const std::lock_guard lock(mutex_);
    if (index >= sets_.size()) throw_error(ErrorCode::packed_codes_without_attribute_set);
    return sets_[index];  // a deque keeps its elements in place as it grows
  }

 private:
  std::mutex mutex_;
  std::deque<StringPairs> sets_;  // only ever appended to
  std::unordered_map<std::string, std::size_t> index_;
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
