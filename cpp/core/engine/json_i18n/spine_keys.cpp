#include "json_i18n/spine_keys.hpp"

#include <algorithm>
#include <functional>

#include "json_i18n/limits.hpp"

namespace pavix::json_i18n {

std::string_view SpineKeys::Names::at(std::uint32_t index) const {
  const std::size_t start = starts_[index];
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
  return std::string_view(bytes_).substr(start, end - start);
}

void SpineKeys::Names::grow() {
  std::vector<std::uint32_t> larger(table_.empty() ? 16 : table_.size() * 2, 0);
  const std::size_t mask = larger.size() - 1;
  for (std::uint32_t index = 0; index < starts_.size(); ++index) {
    std::size_t slot = std::hash<std::string_view>{}(at(index)) & mask;
    while (larger[slot] != 0) slot = (slot + 1) & mask;
    larger[slot] = index + 1;
  }
  table_.swap(larger);
}

bool SpineKeys::Names::insert(std::string_view name) {
  // At most half full, so a probe always meets a free slot.
  if (2 * (starts_.size() + 1) > table_.size()) grow();
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(name)&mask;
  for (; table_[slot] != 0; slot = (slot + 1) & mask)
    if (at(table_[slot] - 1) == name) return false;
  table_[slot] = static_cast<std::uint32_t>(starts_.size() + 1);
  starts_.push_back(bytes_.size());
  bytes_ += name;
  return true;
}

void SpineKeys::Names::clear() {
  // A table grown for one large object is dropped rather than wiped for each small one
  // after it: clearing then costs at most a few slots per name inserted.
  if (table_.size() > 4 * std::max<std::size_t>(starts_.size(), 16))
    table_ = {};
  else
    std::fill(table_.begin(), table_.end(), 0);
  bytes_.clear();
  starts_.clear();
}

bool SpineKeys::give_up() {
  spent_ = true;
  spine_.clear();
  names_.clear();
  levels_ = 0;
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
  while (levels_ > level + 1) {
    Names& left = names_[--levels_];
    held_bytes_ -= left.bytes();
    held_names_ -= left.count();
    left.clear();
  }
  const auto open_level = [&] {
    if (levels_ == names_.size()) names_.emplace_back();
    ++levels_;
  };
  if (levels_ == level) open_level();
  if (!names_[level].insert(path[level])) return give_up();
  ++held_names_;
  held_bytes_ += path[level].size();
  for (size_t d = level + 1; d < path.size(); ++d) {
    open_level();
    names_[d].insert(path[d]);
    ++held_names_;
    held_bytes_ += path[d].size();
  }
  if (held_names_ > kMaxSpineNames || held_bytes_ > kMaxSpineNameBytes) return give_up();
  spine_.resize(path.size());
  for (size_t d = level; d < path.size(); ++d) spine_[d].assign(path[d]);
  return true;
}

}  // namespace pavix::json_i18n
