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

#include <string>
#include <unordered_set>
#include <vector>

namespace pavix::json_i18n {

class SpineKeys {
 public:
  // True when the flat key of `path` is certainly not the flat key of any path accepted
  // before; the path is then remembered.
  bool accept(const std::vector<std::string>& path);
  bool spent() const { return spent_; }

 private:
  bool give_up();

  std::vector<std::string> spine_;                      // the last accepted path
  std::vector<std::unordered_set<std::string>> names_;  // names seen per level of the spine
  size_t held_names_ = 0;
  size_t held_bytes_ = 0;
  bool spent_ = false;
};

}  // namespace pavix::json_i18n
