// The registry's table while it is small: open addressing over one arena of key bytes.
// Bounded by the registry's memory limits (16384 keys, 2 MiB of key bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "unit_ids/keyed_hash.hpp"

namespace pavix::unit_ids {

class MemoryTable {
 public:
  MemoryTable(HashKey key, KeyHasher hasher) : key_(key), hasher_(hasher) {}

  // The table's hash of `key`: computed once per operation and passed to the calls below.
  std::uint64_t hash(std::string_view key) const { return hasher_(key_, key); }

  // The stored value of `key` (whose hash is `hash`), or null. The pointer is valid until the
  // next insert.
  std::uint64_t* find(std::string_view key, std::uint64_t hash);

  // Asks the processor to bring the home slot of `hash` into its cache, for a lookup that
  // follows other work.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // Adds a key known to be absent. Keys longer than 4 GiB are never held here (the registry
  // spills first), so lengths and offsets fit in 32 bits.
  void insert(std::string_view key, std::uint64_t hash, std::uint64_t value);

  std::uint64_t size() const { return size_; }
  std::uint64_t key_bytes() const { return keys_.size(); }

  // Calls f(key, value) for every entry, in slot order.
  template <class F>
  void for_each(F&& f) const {
    for (const Slot& slot : slots_) {
      if (slot.length_plus_one != 0) {
        f(std::string_view(keys_).substr(slot.offset, slot.length_plus_one - 1), slot.value);
      }
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t value = 0;
    std::uint32_t offset = 0;
    std::uint32_t length_plus_one = 0;  // 0 marks a vacant slot
  };

  void grow();

  HashKey key_;
  KeyHasher hasher_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::string keys_;         // every key's bytes, back to back
  std::uint64_t size_ = 0;
};

}  // namespace pavix::unit_ids
