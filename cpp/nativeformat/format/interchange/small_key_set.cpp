/*
 * Keeps keys in inline slots until kInline of them are taken, then moves them all to the hash set
 * `many_`. A non-empty `many_` is the sign that the move has happened, so both methods test it
 * first.
 */
#include "interchange/small_key_set.hpp"

namespace pavix::interchange {

bool SmallKeySet::contains(std::string_view key) const {
  if (!many_.empty()) return many_.contains(std::string(key));
  for (std::size_t i = 0; i < inline_count_; ++i) {
    if (inline_[i] == key) return true;
  }
  return false;
}

bool SmallKeySet::insert(std::string_view key) {
  if (!many_.empty()) return many_.emplace(key).second;
  if (contains(key)) return false;
  if (inline_count_ < kInline) {
    inline_[inline_count_++].assign(key);
    return true;
  }
  for (std::string& kept : inline_) many_.insert(std::move(kept));
  inline_count_ = 0;
  many_.emplace(key);
  return true;
}

}  // namespace pavix::interchange
