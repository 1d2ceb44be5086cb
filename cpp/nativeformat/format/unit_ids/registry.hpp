// The unit-id registry: has this id been seen, register it, and which numeric suffix comes
// next for a repeated one. It keeps a hash table in memory while it holds at most 16384 keys
// and 2 MiB of key bytes; the first registration past either limit moves every entry, once
// and for good, to a table in two unnamed temporary files (disk_table.hpp), so memory stays
// bounded whatever the number of ids. Keys are bytes compared byte for byte; both tables use
// a keyed hash with keys drawn per table, so hostile ids cannot force collisions.
//
// Failures are returned as IoError values (io_error.hpp). A failed move to disk makes the
// registry unavailable: every later operation answers "unit ID registry is unavailable after
// an I/O failure". A failed disk operation makes every later one answer "unit ID registry
// disk table is unavailable after an I/O failure". Releasing the registry, in any state,
// closes its files, which the system then deletes.
//
// A registry belongs to one reader, writer or validation at a time; it takes no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "unit_ids/io_error.hpp"
#include "unit_ids/memory_table.hpp"
#include "unit_ids/registration.hpp"
#include "unit_ids/temp_file.hpp"

namespace pavix::unit_ids {

class DiskTable;

// A key's hash in the table that held the registry when it was taken (see prepare_unit_id).
struct PreparedKey {
  std::uint64_t hash = 0;
  const void* table = nullptr;  // which table the hash belongs to
};

class UnitIdRegistry {
 public:
  // An empty registry in memory with fresh hash keys. Cannot fail and allocates nothing until
  // the first key.
  UnitIdRegistry();
  // The same, with the temporary files opened through `open_file` and keys hashed with
  // `hasher` (test seams: a failing file, forced collisions).
  explicit UnitIdRegistry(TempFileOpener open_file, KeyHasher hasher = keyed_hash);
  ~UnitIdRegistry();
  UnitIdRegistry(UnitIdRegistry&&) noexcept;
  UnitIdRegistry& operator=(UnitIdRegistry&&) noexcept;

  // Adds `key` with `value` unless it is present; never changes the value of a present key.
  IoResult<Registration> register_unit_id(std::string_view key, std::uint64_t value);

  // Hashes `key` once for a registration that follows other work, and asks the processor to
  // fetch the key's place in the table meanwhile: in a large table that place is rarely in
  // the cache. The prepared registration (of the same key, on this registry) answers exactly
  // as the plain one; a key prepared before the registry moved to disk is hashed again.
  PreparedKey prepare_unit_id(std::string_view key) const;
  IoResult<Registration> register_unit_id(std::string_view key, std::uint64_t value,
                                          const PreparedKey& prepared);

  IoResult<bool> unit_id_is_registered(std::string_view key);

  // For a registered key: its stored value, with value + 1 stored in its place. Fails with
  // "unit ID is not registered" or "unit ID suffix counter overflow" (at 2^63 - 1) without
  // changing anything.
  IoResult<std::uint64_t> next_unit_id_suffix(std::string_view key);

  // Observers for tests and benchmarks.
  bool on_disk() const { return disk_ != nullptr; }
  bool unavailable() const { return unavailable_; }
  std::uint64_t disk_slot_count() const;

 private:
  std::optional<IoError> spill();

  TempFileOpener open_file_;
  KeyHasher hasher_;
  MemoryTable memory_;
  std::unique_ptr<DiskTable> disk_;
  bool unavailable_ = false;
};

// The id a reader gives a unit whose id may repeat: `id` itself when it is new, otherwise
// `id` + "#" + the next suffix of `id`, repeated until a candidate is new (each candidate is
// registered with 2, so the ids a, a, a become a, a#2, a#3, and a, a#2, a become a, a#2,
// a#3). Registry failures are returned as they are. A new `id` is handed back as it is, not
// copied.
IoResult<std::string> unique_unit_id(UnitIdRegistry& registry, std::string id);
// The same with `id` prepared before (UnitIdRegistry::prepare_unit_id).
IoResult<std::string> unique_unit_id(UnitIdRegistry& registry, std::string id,
                                     const PreparedKey& prepared);

}  // namespace pavix::unit_ids
