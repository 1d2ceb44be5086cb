// Telling in memory that a leaf's flat key cannot have been handed out before, so that the
// common file (no "." or "#" in member names, no member name repeated within an object)
// never needs the disk index for its numbering.
//
// Flat keys of two leaves can only be equal when their paths are equal or when a member name
// holds "." (a name "a.b" against the path a, b) or "#" (a literal "a#2" against a numbered
// repeat). Without those characters, paths are equal only if some object repeats a member
// name. The walk is sequential, so it suffices to remember, for each object along the
// current path (the spine), the names seen in it: a name that comes back in the same object
// is a repeat. Objects left behind are forgotten; reaching one again would need its name to
// come back one level up, which is seen there.
//
// Once a leaf cannot be told new (a "." or "#", a repeated name, or more names than the
// limits allow), `accept` answers false for it and for every later leaf: the caller then
// records the keys accepted so far in its index and numbers from there on. Never fails
// (bad_alloc aside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pavix::json_i18n {

class SpineKeys {
 public:
  // True when the flat key of `path` is certainly not the flat key of any path accepted
  // before; the path is then remembered.
  bool accept(const std::vector<std::string>& path);
  bool spent() const { return spent_; }

 private:
  // The names seen in one object: their bytes end to end and an open-addressed table of
  // where each starts, so that a name costs no allocation of its own. Cleared, it keeps its
  // storage for the next object met at its level.
  class Names {
   public:
    // Adds `name`; false when it was there already.
    bool insert(std::string_view name);
    void clear();
    std::size_t count() const { return starts_.size(); }
    std::size_t bytes() const { return bytes_.size(); }

   private:
    std::string_view at(std::uint32_t index) const;
    void grow();

    std::string bytes_;
    std::vector<std::size_t>
        starts_;  // of each name in `bytes_`; a name ends where the next starts
    std::vector<std::uint32_t> table_;  // 1 + the name's index, 0 for a free slot
  };

  bool give_up();

  std::vector<std::string> spine_;  // the last accepted path
  std::vector<Names> names_;        // names seen per level of the spine; the first `levels_` in use
  size_t levels_ = 0;
  size_t held_names_ = 0;
  size_t held_bytes_ = 0;
  bool spent_ = false;
};

}  // namespace pavix::json_i18n
