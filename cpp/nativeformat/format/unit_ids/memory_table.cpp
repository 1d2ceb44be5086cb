/*
 * Keys are placed by linear probing from hash & mask, and their bytes are appended to one shared
 * string that the slots point into by offset. Insert grows the array before it would pass half
 * full, so every probe loop meets a vacant slot and ends.
 */
#include "unit_ids/memory_table.hpp"

#include <cstring>

namespace pavix::unit_ids {
namespace {

constexpr std::size_t kInitialSlots = 16;

}  // namespace

std::uint64_t* MemoryTable::find(std::string_view key, std::uint64_t hash) {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.length_plus_one == 0) return nullptr;
    if (slot.hash == hash && slot.length_plus_one - 1 == key.size() &&
        std::memcmp(keys_.data() + slot.offset, key.data(), key.size()) == 0) {
      return &slot.value;
    }
  }
}

void MemoryTable::insert(std::string_view key, std::uint64_t hash, std::uint64_t value) {
  // With 16 slots the ninth key gives 9 * 2 = 18 > 16 and doubles the array to 32; with none, the
  // first key allocates 16.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].length_plus_one != 0) i = (i + 1) & mask;
  slots_[i] = Slot{hash, value, static_cast<std::uint32_t>(keys_.size()),
                   static_cast<std::uint32_t>(key.size() + 1)};
  keys_.append(key);
  ++size_;
}

void MemoryTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kInitialSlots : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.length_plus_one == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].length_plus_one != 0) i = (i + 1) & mask;
    // The slot keeps its offset, because growing leaves the key bytes where they are.
    slots_[i] = slot;
  }
}

}  // namespace pavix::unit_ids
