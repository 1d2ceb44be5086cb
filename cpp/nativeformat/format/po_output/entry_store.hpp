// The entries of a catalogue being built, held compactly in memory in entry order: each as its
// encoding (entry_encoding.hpp) in large shared blocks, so that an entry costs its texts and a
// few bytes instead of the containers of a PoEntry, and a writer holding a whole document's
// entries holds little more than their text. One entry at a time is open (decoded) for change;
// units of one entry follow one another as a rule, so an entry is encoded about once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "po_output/entry.hpp"

namespace pavix::po_output {

class PoEntryStore {
 public:
  std::size_t size() const { return slots_.size(); }

  // Bytes of encodings held, dead ones included: at most about twice the live ones.
  std::size_t held_bytes() const { return live_bytes_ + dead_bytes_; }

  // Appends `entry` as the last entry and opens it; returns the open entry.
  PoEntry& add(PoEntry entry);

  // Opens entry `number` (below size()), closing the entry open before; returns it.
  PoEntry& open(std::size_t number);

  // Stores the open entry, if any. Entries are read only once closed.
  void close();

  // Each entry in order, decoded into a fresh record `visit` may change (the store keeps its
  // own). Call after close().
  void for_each(const std::function<void(PoEntry&)>& visit) const;

 private:
  // Where an entry's encoding lies: its block, its offset in the block and its size.
  struct Slot {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  // Stores `encoding` as the bytes of entry `number`: in place when it fits where the entry
  // was, else at the end of the last block (or a new one).
  void store(std::size_t number, const std::string& encoding);
  std::string_view bytes_of(const Slot& slot) const;
  // Copies every live encoding into fresh blocks once more bytes are dead than alive, so that
  // entries reopened again and again cannot make memory grow past twice what they hold.
  void compact();

  std::vector<std::string> blocks_;
  std::vector<Slot> slots_;
  std::optional<PoEntry> open_entry_;
  std::size_t open_number_ = 0;
  std::string encoding_;  // reused
  std::size_t live_bytes_ = 0;
  std::size_t dead_bytes_ = 0;
};

}  // namespace pavix::po_output
