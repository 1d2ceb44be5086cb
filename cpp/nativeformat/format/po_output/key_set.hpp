// A set of byte strings held in memory: the keys are copied into large blocks and indexed by
// an EntryIndex, so adding a key costs one copy and one table probe, with no allocation of
// its own. For sets that live beside data already held whole in memory (a catalogue's
// entries), where a registry that moves to disk would bound nothing.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "po_output/entry_index.hpp"

namespace pavix::po_output {

class KeySet {
 public:
  // `expected`: the number of keys the set is likely to hold (it grows past it).
  explicit KeySet(std::size_t expected = 0) : index_(expected) {}

  // Adds `key`; false when the set holds it already.
  bool insert(std::string_view key);

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_left_ = 0;  // free bytes at the end of the last block
  char* block_end_ = nullptr;   // first free byte of the last block
  EntryIndex index_;
};

}  // namespace pavix::po_output
