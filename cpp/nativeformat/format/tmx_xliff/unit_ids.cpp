/*
 * Keeps a counter beside each unit id, from which register_unique_id numbers repeats: a second "a"
 * draws 2 and becomes "a#2".
 */
#include "tmx_xliff/unit_ids.hpp"

#include "pavix/common/errors.hpp"

namespace pavix::tmx_xliff {

bool UnitIdTable::register_id(std::string_view id, std::uint64_t start) {
  return counters_.try_emplace(std::string(id), start).second;
}

std::uint64_t UnitIdTable::next_suffix(std::string_view id) {
  const auto found = counters_.find(std::string(id));
  if (found == counters_.end()) throw ValueError("unit ID is not registered");
  if (found->second == UINT64_MAX) throw ValueError("unit ID suffix counter overflow");
  return found->second++;
}

std::string register_unique_id(UnitIdTable& table, const std::string& base) {
  if (table.register_id(base, 2)) return base;
  for (;;) {
    std::string candidate = base + "#" + std::to_string(table.next_suffix(base));
    // A candidate the file already used is skipped; the new one gets its own counter, so it can be
    // repeated too.
    if (table.register_id(candidate, 2)) return candidate;
  }
}

}  // namespace pavix::tmx_xliff
