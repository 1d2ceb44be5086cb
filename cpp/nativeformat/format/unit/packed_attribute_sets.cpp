#include "unit/packed_attribute_sets.hpp"

#include <array>
#include <atomic>
#include <cstring>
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

namespace detail {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mixed(std::uint64_t hash, std::uint64_t word) {
  hash ^= word;
  hash *= kMultiplier;
  return hash ^ (hash >> 29);
}

// A text's size with its first and last eight bytes: enough to tell the few sets a thread
// meets apart (a hit is checked against the set anyway).
std::uint64_t mixed_text(std::uint64_t hash, std::string_view text) {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (text.size() >= 8) {
    std::memcpy(&first, text.data(), 8);
    std::memcpy(&last, text.data() + text.size() - 8, 8);
  } else {
    for (std::size_t at = 0; at < text.size(); ++at)
      first |= std::uint64_t{static_cast<unsigned char>(text[at])} << (8 * at);
  }
  return mixed(mixed(hash, first ^ text.size()), last);
}

}  // namespace

std::uint64_t RecentAttributeSets::hash_of(Views pairs) {
  std::uint64_t hash = pairs.size();
  // A name is hashed by where it lies: the projection writes the same few names.
  for (const auto& [name, value] : pairs)
    hash =
        mixed_text(mixed(hash, reinterpret_cast<std::uintptr_t>(name.data()) ^ name.size()), value);
  return hash;
}

std::optional<std::size_t> RecentAttributeSets::find(Views pairs, std::uint64_t hash) const {
  const Entry& entry = entries_[hash % kEntries];
  if (entry.index_plus_one == 0 || entry.hash != hash) return std::nullopt;
  const std::size_t index = entry.index_plus_one - 1;
  const StringPairs& set = packed_attribute_set(index);
  if (set.size() != pairs.size()) return std::nullopt;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (set[i].first != pairs[i].first || set[i].second != pairs[i].second) return std::nullopt;
  }
  return index;
}

void RecentAttributeSets::remember(std::uint64_t hash, std::size_t index) {
  entries_[hash % kEntries] = Entry{hash, index + 1};
}

RecentAttributeSets& recent_attribute_sets() {
  thread_local RecentAttributeSets recent;
  return recent;
}

}  // namespace detail

}  // namespace pavix::unit
