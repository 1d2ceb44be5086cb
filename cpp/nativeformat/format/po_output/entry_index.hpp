// The index from entry keys to entry numbers used while units are grouped into entries. An
// open-addressing table of (hash, entry number) beside the keys in entry order: a lookup of a
// new key touches one slot, which keeps grouping a million units cheap (a node-based map
// costs several cache misses per unit there). Keys are views the caller keeps alive.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "unit_ids/keyed_hash.hpp"

namespace pavix::po_output {

class EntryIndex {
 public:
  explicit EntryIndex(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    keys_.reserve(expected);
  }

  // The hash the index files `key` under (never 0, which marks a free slot). Keyed per index,
  // so keys read from a hostile file cannot be chosen to collide.
  std::uint32_t hash_of(std::string_view key) const {
    const std::uint64_t full = unit_ids::keyed_hash(hash_key_, key);
    return static_cast<std::uint32_t>(full ^ (full >> 32)) | 1;
  }

  // Starts loading the slot of a key with this hash into the cache, for a look-up soon after.
  void prefetch(std::uint32_t hash) const {
    __builtin_prefetch(slots_.data() + (hash & (slots_.size() - 1)));
  }

  // The entry number of `key`, and whether it is new (then numbered keys().size() - 1).
  std::pair<std::size_t, bool> find_or_add(std::string_view key) {
    return find_or_add(key, hash_of(key));
  }

  // The same for a key whose hash_of is `hash`.
  std::pair<std::size_t, bool> find_or_add(std::string_view key, std::uint32_t hash) {
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t at = hash & (slots_.size() - 1);
    while (slots_[at].hash != 0) {
      if (slots_[at].hash == hash && keys_[slots_[at].entry] == key)
        return {slots_[at].entry, false};
      at = (at + 1) & (slots_.size() - 1);
    }
    slots_[at] = {hash, static_cast<std::uint32_t>(keys_.size())};
    keys_.push_back(key);
    return {keys_.size() - 1, true};
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;  // a document never holds 2^32 units (each is a record in memory)
  };

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& slot : old) {
      if (slot.hash == 0) continue;
      std::size_t at = slot.hash & (slots_.size() - 1);
      while (slots_[at].hash != 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string_view> keys_;
  unit_ids::HashKey hash_key_ = unit_ids::draw_hash_key();
};

}  // namespace pavix::po_output
