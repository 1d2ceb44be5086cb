// The keys by which a load tells which of its rows may meet a stored row of its source locale:
// a row's source, target locale and target (none when untranslated), computed alike by the
// server for the stored rows (pavix.db.load.fresh_rows) and here for the load's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace pavix::db {

// The first 8 bytes of the MD5 digest of "<byte length>:<target locale>", then
// "<byte length>:<target>" (or "-" without a target), then the source.
std::uint64_t stored_source_key(std::string_view source, std::string_view target_locale,
                                std::optional<std::string_view> target);

// The keys of the stored rows. Two rows that share a key only send a row through the merge, so
// the key need not be exact.
class StoredSourceKeys {
 public:
  // Takes keys of 8 bytes each, end to end, as the server aggregates them (whole keys only:
  // the caller checks the length).
  void add_packed(std::string_view packed);
  bool holds(std::uint64_t key) const { return keys_.count(key) != 0; }
  std::size_t size() const { return keys_.size(); }

 private:
  std::unordered_set<std::uint64_t> keys_;
};

}  // namespace pavix::db
