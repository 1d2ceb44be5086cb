// The set of names or keys already seen in one block of the interchange text. A block holds
// a handful of fields and usually a few map keys, so the first keys are kept inline and
// compared one by one, with no allocation for short keys; past that a block with many keys
// (a long extension map, hostile or not) moves them to a hash set, so checking stays
// linear in the number of keys.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace pavix::interchange {

class SmallKeySet {
 public:
  // Adds `key`; true when it was not in the set.
  bool insert(std::string_view key);
  bool contains(std::string_view key) const;

 private:
  static constexpr std::size_t kInline = 8;
  std::array<std::string, kInline> inline_;
  std::size_t inline_count_ = 0;
  std::unordered_set<std::string> many_;  // every key, once there were more than kInline
};

}  // namespace pavix::interchange
