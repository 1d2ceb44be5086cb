// The set of keys one piece of input holds (the fields of a block, the codes of a text): a
// handful, so the first ones are kept inline and compared one by one, with no allocation for
// short keys; past `Inline` keys (a long map, hostile or not) they move to a hash set, so
// checking stays linear in the number of keys.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <unordered_set>

namespace pavix {

template <class Key, std::size_t Inline>
class SmallSet {
 public:
  // Adds `key` (a Key, or what one is made from); true when it was not in the set.
  template <class Query>
  bool insert(const Query& key) {
    if (!many_.empty()) return many_.emplace(key).second;
    if (contains(key)) return false;
    if (count_ < Inline) {
      inline_[count_++] = Key(key);
      return true;
    }
    many_.insert(std::make_move_iterator(inline_.begin()), std::make_move_iterator(inline_.end()));
    many_.emplace(key);
    return true;
  }

  template <class Query>
  bool contains(const Query& key) const {
    if (!many_.empty()) return many_.contains(Key(key));
    const auto end = inline_.begin() + static_cast<std::ptrdiff_t>(count_);
    return std::find(inline_.begin(), end, key) != end;
  }

  std::size_t size() const { return many_.empty() ? count_ : many_.size(); }

 private:
  std::array<Key, Inline> inline_{};
  std::size_t count_ = 0;
  std::unordered_set<Key> many_;  // every key, once there were more than Inline
};

}  // namespace pavix
