// Makes the unit ids of one extraction run unique: an id seen before gets "#" and the next
// number of its own counter (2 first), a number whose id is already taken is passed over, and
// every id handed out is registered too (a, a, a#2, a give a, a#2, a#2#2, a#3). Ids compare as
// exact bytes.
//
// The ids live in memory while they are few and short (`memory_count` ids, `memory_bytes`
// bytes of id text); the registration that would pass either bound first moves them, once
// and for good, into SQLite's private temporary database, whose file never has a name, so
// not even a killed process leaves it behind; its table keys rows by the id itself. `close`
// (or destruction) drops the spool.
//
// Failures: io::SqliteError for a database failure (a failed spill leaves the memory phase
// as it was), pavix::RuntimeError "PO
// unit ID registry lost its base entry" when asked for the counter of an id never
// registered. The index takes no locks; it may be used by different threads in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pavix/io/sqlite_spool.hpp"
#include "po_extraction/limits.hpp"

namespace pavix::po_extraction {

class UnitIdIndex {
 public:
  explicit UnitIdIndex(std::size_t memory_count = kIdMemoryCount,
                       std::size_t memory_bytes = kIdMemoryBytes);
  ~UnitIdIndex();
  UnitIdIndex(const UnitIdIndex&) = delete;
  UnitIdIndex& operator=(const UnitIdIndex&) = delete;

  // The id for a unit that prefers `preferred`, registered before it is returned.
  std::string unique(std::string_view preferred);
  // Registers `value` with the next suffix 2; false (changing nothing) when it is registered.
  bool insert(std::string_view value);
  // The next suffix of the registered `value`, which then counts on by one.
  std::int64_t next_suffix(std::string_view value);
  // Moves the ids in memory into a new spool (done by `insert` when a bound would be passed).
  void spill();

  // Closes the spool and forgets every id (also when closing failed; that error is thrown
  // afterwards). A second call does nothing.
  void close();

  bool spilled() const { return spool_ != nullptr; }
  const std::unordered_map<std::string, std::int64_t>& memory_ids() const { return ids_; }
  std::size_t memory_bytes() const { return id_bytes_; }

 private:
  struct Spool;

  std::size_t memory_count_;
  std::size_t memory_bytes_;
  std::unordered_map<std::string, std::int64_t> ids_;
  std::size_t id_bytes_ = 0;
  std::unique_ptr<Spool> spool_;
};

}  // namespace pavix::po_extraction
