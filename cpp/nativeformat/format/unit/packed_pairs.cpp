#include "unit/packed_pairs.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "unit/packed_tags_view.hpp"

namespace pavix::unit {
namespace {

// Names by index, and the index of each name. Adding takes a lock, so packing may run on any
// thread; a name once added is published by index and read without one.
class KeyTable {
 public:
  std::optional<std::size_t> index_of(std::string_view name) {
    const std::lock_guard lock(mutex_);
    if (const auto found = index_.find(std::string(name)); found != index_.end())
      return found->second;
    if (names_.size() >= kMostPackedKeys) return std::nullopt;
    names_.emplace_back(name);
    const std::size_t index = names_.size() - 1;
    index_.emplace(names_.back(), index);
    published_[index].store(&names_.back(), std::memory_order_release);
    return index;
  }

  // The name at `index`; null for an index the table does not hold.
  const std::string* at(std::uint64_t index) const {
    return index < published_.size() ? published_[index].load(std::memory_order_acquire) : nullptr;
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> names_;  // only ever appended to: a name stays where it is
  std::unordered_map<std::string, std::size_t> index_;
  std::array<std::atomic<const std::string*>, kMostPackedKeys> published_{};
};

KeyTable& key_table() {
  static KeyTable* const table = new KeyTable;  // lives for the process
  return *table;
}

// The names this thread packed last, with their indexes: a unit's few names are found again
// without the lock.
class RecentKeys {
 public:
  std::optional<std::size_t> index_of(std::string_view name) {
    Entry& entry = entries_[slot(name)];
    if (entry.index && entry.name == name) return entry.index;
    const std::optional<std::size_t> index = key_table().index_of(name);
    if (index) {
      entry.name.assign(name);
      entry.index = index;
    }
    return index;
  }

 private:
  struct Entry {
    std::string name;
    std::optional<std::size_t> index;
  };
  static std::size_t slot(std::string_view name) {
    std::size_t hash = name.size();
    for (const char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % kEntries;
  }
  static constexpr std::size_t kEntries = 32;
  std::array<Entry, kEntries> entries_{};
};

void append_number(std::string& packed, std::uint64_t value) {
  char bytes[10];
  std::size_t size = 0;
  while (value >= 0x80) {
    bytes[size++] = static_cast<char>((value & 0x7f) | 0x80);
    value >>= 7;
  }
  bytes[size++] = static_cast<char>(value);
  packed.append(bytes, size);
}

bool append_key(std::string& packed, std::string_view key) {
  if (key.size() <= kLongestPackedKey) {
    thread_local RecentKeys recent;
    if (const std::optional<std::size_t> index = recent.index_of(key)) {
      append_number(packed, (static_cast<std::uint64_t>(*index) << 1) | 1);
      return true;
    }
  }
  if (key.size() > UINT32_MAX) return false;
  append_number(packed, static_cast<std::uint64_t>(key.size()) << 1);
  packed.append(key);
  return true;
}

bool append_value(std::string& packed, std::string_view value) {
  if (value.size() > UINT32_MAX) return false;
  append_number(packed, value.size());
  packed.append(value);
  return true;
}

// Reads the packed pairs one after the other. The bytes are made in this process and never
// damaged; a string cut short (or naming a name the table lacks) ends where its last whole
// pair ends, never read past.
class PackedPairs {
 public:
  explicit PackedPairs(std::string_view packed) : in_(packed) {}

  // The next pair into `key` and `value`; false at the end.
  bool next(std::string_view& key, std::string_view& value) {
    try {
      if (in_.at_end()) return false;
      const std::uint64_t head = in_.number();
      if (head & 1) {
        const std::string* name = key_table().at(head >> 1);
        if (!name) return false;
        key = *name;
      } else {
        key = in_.bytes(head >> 1);
      }
      value = in_.text();
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  }

 private:
  PackedCursor in_;
};

}  // namespace

bool pack_pairs_into(const StringPairs& pairs, std::string& packed) {
  packed.clear();
  for (const auto& [key, value] : pairs)
    if (!append_key(packed, key) || !append_value(packed, value)) return false;
  return true;
}

StringPairs unpack_pairs(std::string_view packed) {
  StringPairs pairs;
  PackedPairs read(packed);
  std::string_view key;
  std::string_view value;
  while (read.next(key, value)) pairs.emplace_back(key, value);
  return pairs;
}

std::optional<std::string_view> packed_pair_value(std::string_view packed, std::string_view key) {
  PackedPairs read(packed);
  std::string_view name;
  std::string_view value;
  while (read.next(name, value))
    if (name == key) return value;
  return std::nullopt;
}

}  // namespace pavix::unit
