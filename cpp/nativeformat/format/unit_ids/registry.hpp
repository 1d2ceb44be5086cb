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

  // A key hashed ahead of its registration: `prepare_unit_id` hashes it for the table in use
  // and requests the memory its lookup reads first, so a caller can do other work while that
  // memory arrives, then pass it to the next `register_unit_id` of the same key, which
  // hashes nothing again (unless the registry has moved to another table meanwhile: then it
  // hashes the key for that one).
  struct PreparedId {
    std::uint64_t hash = 0;
    const void* table = nullptr;  // the table the hash belongs to
  };
  PreparedId prepare_unit_id(std::string_view key) const;
  IoResult<Registration> register_unit_id(std::string_view key, std::uint64_t value,
                                          const PreparedId& prepared);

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
// a#3). Registry failures are returned as they are.
IoResult<std::string> unique_unit_id(UnitIdRegistry& registry, std::string_view id);

}  // namespace pavix::unit_ids
