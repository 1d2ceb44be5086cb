#include "json_i18n/spine_keys.hpp"

#include <algorithm>

#include "json_i18n/limits.hpp"

namespace pavix::json_i18n {

bool SpineKeys::give_up() {
  spent_ = true;
  spine_.clear();
  names_.clear();
  return false;
}

bool SpineKeys::accept(const std::vector<std::string>& path) {
  if (spent_ || path.empty()) return false;
  size_t common = 0;
  size_t shorter = std::min(path.size(), spine_.size());
  while (common < shorter && path[common] == spine_[common]) ++common;
  // The level at which this path leaves the spine; its own last name at the latest.
  size_t level = std::min(common, path.size() - 1);
  for (size_t d = level; d < path.size(); ++d)
    if (path[d].find_first_of(".#") != std::string::npos) return give_up();
  while (names_.size() > level + 1) {
    for (const std::string& name : names_.back()) held_bytes_ -= name.size();
    held_names_ -= names_.back().size();
    names_.pop_back();
  }
  if (names_.size() == level) names_.emplace_back();
  if (names_[level].contains(path[level])) return give_up();
  for (size_t d = level; d < path.size(); ++d) {
    if (d > level) names_.emplace_back();
    names_[d].insert(path[d]);
    ++held_names_;
    held_bytes_ += path[d].size();
  }
  if (held_names_ > kMaxSpineNames || held_bytes_ > kMaxSpineNameBytes) return give_up();
  spine_.assign(path.begin(), path.end());
  return true;
}

}  // namespace pavix::json_i18n
