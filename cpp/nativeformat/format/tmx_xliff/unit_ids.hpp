// Unique unit ids within one file: ids are registered as read, and a repeated id gets the
// next free "#n" suffix (the first repeat of "a" becomes "a#2").
//
// Seam: this in-memory table has the operations of the shared unit-id registry (register with
// a start value, next suffix); the reader switches to the registry, which moves to a
// temporary file past its thresholds, once it is shared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pavix::tmx_xliff {

class UnitIdTable {
 public:
  // True when `id` was new (now recorded with counter `start`); false when it was present.
  bool register_id(std::string_view id, std::uint64_t start);
  // The counter of a registered id; the stored counter grows by one. Throws ValueError
  // "unit ID is not registered" for an unknown id.
  std::uint64_t next_suffix(std::string_view id);

 private:
  std::unordered_map<std::string, std::uint64_t> counters_;
};

// Registers `base`; while the candidate is taken, tries base + "#" + n with the next suffix
// of `base`. Returns the first new candidate.
std::string register_unique_id(UnitIdTable& table, const std::string& base);

}  // namespace pavix::tmx_xliff
