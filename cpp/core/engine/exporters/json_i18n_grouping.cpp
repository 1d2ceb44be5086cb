/*
 * Accepts units one at a time in output order and writes each straight away, so only the last path
 * and the names seen under its open branches are held. The add method validates the path, lets
 * follow compare it with the last one, and then emits the newly opened branches and the value.
 * Nothing goes to the writer until follow has accepted the unit.
 */
#include "exporters/json_i18n_grouping.hpp"

#include <algorithm>
#include <functional>

#include "exporters/json_i18n_spool.hpp"

namespace pavix::exporters {

void GroupedPaths::NameSet::place(const Entry& entry) {
  const std::size_t mask = entries_.size() - 1;
  std::size_t i = entry.hash & mask;
  while (entries_[i].offset != kFree) i = (i + 1) & mask;
  entries_[i] = entry;
  ++used_;
}

bool GroupedPaths::NameSet::insert(std::string_view name) {
  // At most half the slots are used, so a probe meets a free one and ends. An empty set gets its
  // first 16 slots here, and the ninth name, (8 + 1) * 2 = 18, doubles them to 32. Powers of two
  // let `size - 1` act as the mask.
  if ((used_ + 1) * 2 > entries_.size()) {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(std::max<std::size_t>(16, old.size() * 2), Entry{});
    used_ = 0;
    for (const Entry& entry : old)
      if (entry.offset != kFree) place(entry);
  }
  const auto full = std::hash<std::string_view>()(name);
  const auto hash = static_cast<std::uint32_t>(full ^ (full >> 32));
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Entry& entry = entries_[i];
    if (entry.offset == kFree) break;
    if (entry.hash == hash && std::string_view(bytes_).substr(entry.offset, entry.size) == name)
      return false;
  }
  // An offset is kept rather than a view, because the append below may move bytes_.
  place(Entry{bytes_.size(), static_cast<std::uint32_t>(name.size()), hash});
  bytes_.append(name);
  return true;
}

void GroupedPaths::NameSet::clear() {
  if (used_ == 0) return;
  // With 128 slots and 15 names, 15 * 8 = 120 is under 128 and the table shrinks to 16.
  if (entries_.size() > 64 && used_ * 8 < entries_.size()) {
    entries_.assign(16, Entry{});
    bytes_ = std::string();
  } else {
    std::fill(entries_.begin(), entries_.end(), Entry{});
    bytes_.clear();
  }
  used_ = 0;
}

std::optional<std::size_t> GroupedPaths::follow(const std::vector<std::string_view>& path) {
  const std::size_t before = depth_;
  std::size_t shared = 0;
  while (shared < before && shared < path.size() && last_path_[shared] == path[shared]) ++shared;
  // The same key again, a path ending at a branch or one running through the text before.
  if (shared == path.size() || (shared == before && before != 0)) return std::nullopt;
  // Below the first name that differs, the unit's branches are new: the ones the unit before
  // had there are closed for good.
  for (std::size_t level = shared + 1; level < before; ++level) members_[level].clear();
  if (members_.size() < path.size()) {
    members_.resize(path.size());
    last_path_.resize(path.size());
  }
  // A member the branch had before, now closed: the unit would reopen it.
  if (!members_[shared].insert(path[shared])) return std::nullopt;
  // These levels are empty by now, so the inserts cannot meet a duplicate. The set at `shared` was
  // not cleared: after a.x and b.y, it is what catches a.z reopening a.
  for (std::size_t level = shared + 1; level < path.size(); ++level)
    members_[level].insert(path[level]);
  for (std::size_t level = shared; level < path.size(); ++level)
    last_path_[level].assign(path[level]);
  depth_ = path.size();
  return shared;
}

std::size_t GroupedPaths::held_bytes() const {
  std::size_t bytes = 0;
  for (const NameSet& names : members_) bytes += names.held_bytes();
  for (const std::string& name : last_path_) bytes += name.capacity();
  return bytes;
}

bool GroupedJsonOutput::add(const std::vector<std::string_view>& path, std::string_view value) {
  validate_json_path(path);
  const std::optional<std::size_t> shared = paths_.follow(path);
  if (!shared) return false;
  // After a.b.c, the path a.d.e shares one name: d opens as a branch at depth 2 and e is the value
  // at depth 3.
  for (std::size_t level = *shared; level + 1 < path.size(); ++level)
    writer_.nested_member(static_cast<std::int64_t>(level + 1), path[level], NodeKind::branch,
                          std::nullopt);
  writer_.nested_member(static_cast<std::int64_t>(path.size()), path.back(), NodeKind::value,
                        value);
  return true;
}

}  // namespace pavix::exporters
