// One message per msgctxt and msgid pair in a written catalogue. gettext refuses a catalogue
// that repeats a pair, and reads a second msgid "" without a context as a header, so an entry
// that would repeat an earlier pair, or the header's, gets a msgctxt made from its unit id
// instead and nothing is dropped: the unit id itself, or "<msgctxt> <unit id>" when the entry
// had a context, then " #2", " #3" and so on while even that repeats.
//
// The pairs written so far live in a unit-id registry, so memory stays bounded on catalogues
// of any size, or, for a writer that holds every entry in memory anyway, in a plain set in
// memory (the registry's move to disk would bound nothing there and costs a disk access per
// entry). Registry failures are thrown as pavix::OSError.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "po_output/entry.hpp"
#include "po_output/key_set.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::po_output {

class UniqueMessages {
 public:
  enum class Storage { bounded, in_memory };

  // The header's pair (msgid "" without a context) is taken from the start. `expected`: the
  // number of entries to come, when known (sizes the set in memory).
  explicit UniqueMessages(Storage storage = Storage::bounded, std::size_t expected = 0);

  // Registers the pair of `entry`, first giving it a new msgctxt from `unit_id` when the pair
  // is taken. Returns whether the msgctxt was changed.
  bool make_unique(PoEntry& entry, std::string_view unit_id);

  // Registers the pair of `entry` as it is; whether it was new.
  bool add(const PoEntry& entry) { return register_message(entry); }

  // Whether the pair of `entry` was registered (bounded storage only).
  bool holds(const PoEntry& entry);

  // Hashes the pair `entry` has now for the make_unique call that is to follow once more
  // input has been read, and asks the processor to fetch its place in the registry meanwhile:
  // in a large registry that place is rarely in the cache. make_unique answers the same with
  // or without it, whatever changes to the entry come between.
  void prepare(const PoEntry& entry);

 private:
  bool register_message(const PoEntry& entry);

  bool register_key(std::string_view key, const unit_ids::PreparedKey& prepared = {});

  unit_ids::UnitIdRegistry written_;
  std::optional<KeySet> in_memory_;
  std::string key_;  // the key being registered, reused
  std::string prepared_key_;
  unit_ids::PreparedKey prepared_;
  bool has_prepared_ = false;
};

}  // namespace pavix::po_output
